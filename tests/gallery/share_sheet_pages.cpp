// The desktop share sheet over a chat: with a text alone, with one picture and its words, and
// with several files. Its sample files are written once into the gallery's scratch folder.
#include "gallery.h"
#include "gallery_helpers.h"
#include "media/src/ui/desktop_share_sheet.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using namespace velto;

namespace {

// An existing file is left as it is, so new bytes under an old name do not reach the disk while
// the old file remains. Give each different content its own name.
QString sampleFile(const QString& name, const QByteArray& bytes) {
    const QString path = gallery::scratchFolder(QStringLiteral("share sheet")).filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return path;
}

QString samplePicture() {
    // The picture is painted once per run, on first use, and both pages that show it share the
    // path.
    static const QString path = [] {
        QImage picture(800, 600, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, QColor(90, 160, 230));
        sky.setColorAt(1, QColor(250, 210, 160));
        painter.fillRect(picture.rect(), sky);
        painter.end();
        // Called with no bytes just to get the path, which may leave an empty file; the save below
        // then overwrites it, on every run.
        const QString at = sampleFile("Beach at sunset.jpg", {});
        picture.save(at, "JPEG", 85);
        return at;
    }();
    return path;
}

void openSheet(QWidget* page, std::vector<SharedFile> files, QString text) {
    ShowMenuSheet menu;
    // The builder is stored in the menu and can run after this function has returned, so it holds
    // copies of the files and the text.
    menu.builder = [files, text](QWidget* parent) { return DesktopShareSheet::body(files, text, parent); };
    gallery::opening(showVeltoMenuSheet(page, std::move(menu)));
}

}  // namespace

[[maybe_unused]] const bool shareSheetPages = gallery::addPages("media", {
    {"share-sheet-text", gallery::chatWithBeaBehind, gallery::windowHeight,
     [](QWidget* page) {
         // The four lines include a tag, so the page shows whether markup in a shared text is
         // displayed as typed or interpreted.
         openSheet(page, {}, "Meet at the harbour at six?\nBring the <b>blue</b> umbrella.\nBea says hi.\nAnd the map.");
     }},
    {"share-sheet-picture", gallery::chatWithBeaBehind, gallery::windowHeight,
     [](QWidget* page) { openSheet(page, {SharedFile{samplePicture(), "image/jpeg"}}, "From the weekend"); }},
    {"share-sheet-files", gallery::chatWithBeaBehind, gallery::windowHeight,
     [](QWidget* page) {
         // The document is 182,000 times the letter p, not a real PDF, so no preview can be made
         // from its content. The empty last argument means files without words.
         openSheet(page,
                   {SharedFile{samplePicture(), "image/jpeg"},
                    SharedFile{sampleFile("Lease signed.pdf", QByteArray(182'000, 'p')), "application/pdf"},
                    SharedFile{sampleFile("Chat with Bea.txt", QByteArray(4'200, 't')), "text/plain"}},
                   {});
     }},
});
