// The chat add-ons' sheets and dialogs: the attach sheet, the camera menu, the photo dialog,
// the caption dialog of several files with their thumbnails, the upload banner, the sheet that
// asks where shared things go, the banner of a share that did not go, and the question of how
// many days a snapshot shows.
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/conversation_snapshot.h"
#include "chat_advanced/src/addons/ui/attach_screens.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/page_frame.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QStandardPaths>

using namespace velto;

namespace {

// The plain chat that lies behind every sheet, dialog and banner of this file. It is built from
// labels alone, so no chat engine is needed for it.
QWidget* adaChatPage(QWidget* host) {
    auto* page = new PageFrame("Ada Lovelace", host);
    for (const char* line : {"Are we still on for Saturday?", "Yes! Bring the photos from the trip.", "On it."}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}

// A picture of a sunset for the dialogs, made once in the temporary folder.
QString skyPictureFile(const QString& name, QColor sky) {
    // The path depends on the name alone, so a second call with the same name writes over the
    // first file. Both photo dialogs ask for sunset.png in the same colour, so they show the same
    // picture; give a new colour a new name.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("velto-gallery-" + name);
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 420);
    gradient.setColorAt(0, sky);
    // The factors are percentages: darker(220) divides the brightness by 2.2, so a sky of 240 ends
    // near 109 at the bottom.
    gradient.setColorAt(1, sky.darker(220));
    painter.fillRect(image.rect(), gradient);
    // lighter(170) multiplies the brightness by 1.7. For a sky of 240 that is past the top of 255,
    // and Qt then takes the excess from the saturation, so the sun comes out paler than the sky.
    painter.setBrush(sky.lighter(170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(420, 250), 70, 70);
    // Painting has to be finished before the image is saved.
    painter.end();
    // Qt picks the file format from the ending of the path, so the name passed in needs one it can
    // write, such as .png.
    image.save(path);
    return path;
}

// Lets the pictures decode off the UI loop before the page is drawn.
PickedFile sampleFile(const QString& name, qint64 size) {
    // Only a name and a size, with no file on the disk behind them: enough for a row in the
    // caption dialog, but not for a thumbnail.
    PickedFile file;
    file.name = name;
    file.size = size;
    return file;
}

}  // namespace

// Registered while the program starts, through the constant's initialiser. Each entry shares the
// chat as its builder and differs in the last function, which opens something over the finished
// page.
[[maybe_unused]] const bool chatAddOnPages = gallery::addPages("chat-addons", {
    {"attach-sheet", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         const VeltoMenuSheetParts parts = attachSheetParts();
         gallery::opening(showVeltoMenuSheet(page, {.items = parts.items, .title = parts.title, .footer = parts.footer}));
     }},
    {"camera-menu", adaChatPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showVeltoMenuSheet(page, cameraMenu(true, true))); }},
    {"photo-dialog", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(askPhoto(page, PickedFile::of(skyPictureFile("sunset.png", QColor(240, 140, 60))), "The last evening"));
         // The picture is read from a file, so the dialog gets a moment to load it; drawn at once,
         // it could still be without it.
         gallery::spinFor(400);
     }},
    {"photo-dialog-three-line-caption", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         // The line breaks are part of the caption, so it takes three lines however wide the
         // dialog is.
         gallery::opening(askPhoto(page, PickedFile::of(skyPictureFile("sunset.png", QColor(240, 140, 60))),
                                   "The last evening\nof the trip, from the pier\nbefore the rain came"));
         gallery::spinFor(400);
     }},
    {"snapshot-days-sheet", adaChatPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askShareDays(page)); }},
    {"caption-dialog-thumbnails", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         // Three real pictures with two documents between them, so that thumbnails and rows
         // without one are seen side by side in a single list.
         std::vector<PickedFile> files{PickedFile::of(skyPictureFile("beach.png", QColor(60, 150, 230))),
                                       PickedFile::of(skyPictureFile("dunes.png", QColor(230, 180, 80))),
                                       sampleFile("route.pdf", 184'320), sampleFile("tickets.pdf", 96'000),
                                       PickedFile::of(skyPictureFile("harbour.png", QColor(40, 120, 110)))};
         gallery::opening(askAttachCaption(page, files, "From the weekend"));
         gallery::spinFor(400);
     }},
    {"upload-banner", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         Uploads& uploads = Uploads::of(page);
         // Clears what an earlier page may have left, so that the banner counts only the two
         // uploads below. The loop goes over a copy, because finishing an upload may change the
         // list it came from.
         for (const UploadItem& left : std::vector(uploads.uploads())) uploads.done(left);
         // The returned item is kept, as it is what tells the progress call which upload is meant.
         const UploadItem first = uploads.add("beach.jpg");
         // 40 of 100 puts the first upload at two fifths, while the second is added without any
         // progress, so the banner is drawn with one under way and one just begun.
         uploads.progress(first, 40, 100);
         uploads.add("route.pdf");
     }},
    {"share-sheet", adaChatPage, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(showVeltoMenuSheet(page, VeltoShareIn::destinationSheet("Sent from your iPhone",
                                                                                   "Pick where it goes. Closing this lets it go.")));
     }},
    {"share-failed-banner", adaChatPage, gallery::windowHeight,
     [](QWidget* page) { NotificationBar::show(page, "Not shared: " + friendly_error::serverProblem); }},
});
