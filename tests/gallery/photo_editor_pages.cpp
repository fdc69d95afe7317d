// The photo editor in its dark style: the main screen, paint, the text sheet over it, crop and
// rotate, tune, the question on leaving with changes, the profile editor, and the "Choose a
// photo" menu that leads to it.
#include "gallery.h"
#include "gallery_helpers.h"

#include "photo_editor/src/photo_editor_configs.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "photo_editor/src/ui/photo_editor_view.h"
#include "profile/src/ui/choose_picture.h"
#include "screen_probe.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

using namespace velto;

namespace {

// A landscape: sky, sun and two hills.
QByteArray editedPhoto() {
    // A new QImage has undefined pixels; the sky is painted first and covers all of them.
    QImage picture(1200, 900, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(0x4F, 0x8F, 0xD8));
    sky.setColorAt(1, QColor(0xF6, 0xC9, 0x8B));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xE0, 0x82));
    painter.drawEllipse(QPointF(850, 260), 110, 110);
    painter.setBrush(QColor(0x3E, 0x7B, 0x4F));
    // Both hills are ellipses centred below the 900-pixel picture, so only their tops show. This
    // one peaks at y 620 (1000 less 380), the next at y 690, and the later one overlaps it in
    // front.
    painter.drawEllipse(QPointF(300, 1000), 700, 380);
    painter.setBrush(QColor(0x2E, 0x5E, 0x3C));
    painter.drawEllipse(QPointF(1000, 1050), 650, 360);
    // Ends the painting before the picture is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return bytes;
}

// Returns a builder, so nothing is decoded or shown until the page is drawn. Without the profile
// flag the configs stay empty and the editor page gets none fixed for it.
std::function<QWidget*(QWidget*)> editorPage(bool profile) {
    return [profile](QWidget* host) -> QWidget* {
        std::optional<PhotoEditorConfigs> fixed;
        if (profile) fixed = profilePhotoEditorConfigs();
        return new PhotoEditorPage(editedPhoto(), fixed, host);
    };
}

// The editor view may not exist at first, so each check looks it up again and goes on only when
// its main screen is up.
PhotoEditorView* openedEditor(QWidget* page) {
    gallery::spinUntil([&] {
        auto* editor = page->findChild<PhotoEditorView*>();
        return editor && editor->screen() == PhotoEditorView::Screen::main;
    });
    return page->findChild<PhotoEditorView*>();
}

// Lets a press's sheet, dialog or redraw come up.
std::function<void(QWidget*)> pressing(QStringList buttons) {
    // The list is captured by value because the returned function runs long after this call has
    // ended.
    return [buttons](QWidget* page) {
        openedEditor(page);
        for (const QString& button : buttons) {
            // A button may exist only once the one before it has been pressed: "Flip" is looked
            // for after "Crop/ Rotate", and "Cancel" last of all. Each look uses a new probe on
            // the page as it is then.
            gallery::spinUntil([&] { return ScreenProbe(page).find(button) != nullptr; });
            ScreenProbe(page).click(button);
            gallery::spinFor(150);
        }
    };
}

}  // namespace

// Runs before main, so pressing() and editorPage() here only make closures; photos and editors are
// made when a page is drawn.
[[maybe_unused]] const bool photoEditorPages = gallery::addPages("photo_editor", {
    {"editor-main", editorPage(false), gallery::windowHeight, [](QWidget* page) { openedEditor(page); }},
    {"editor-paint", editorPage(false), gallery::windowHeight, pressing({"Paint"})},
    {"editor-text-sheet", editorPage(false), gallery::windowHeight, pressing({"Text"})},
    {"editor-crop-rotate", editorPage(false), gallery::windowHeight, pressing({"Crop/ Rotate", "Rotate"})},
    {"editor-tune", editorPage(true), gallery::windowHeight, pressing({"Tune"})},
    {"editor-leave-question", editorPage(false), gallery::windowHeight,
     pressing({"Crop/ Rotate", "Flip", "Done", "Cancel"})},
    {"profile-editor", editorPage(true), gallery::windowHeight, pressing({"Crop/ Rotate"})},
    {"choose-a-photo-menu", [](QWidget* host) { return new QWidget(host); }, gallery::windowHeight,
     [](QWidget* page) {
         PictureChoice choice;
         // An empty answer stands for no photo picked.
         choice.photoPicker = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
         choice.remove = []() -> QCoro::Task<> { co_return; };
         // The task is started and not waited for, since the menu stays open for the drawing. The
         // lambda captures nothing: page and choice are parameters, kept in the coroutine's frame
         // after this function returns.
         startTask(QStringLiteral("gallery"), [](QWidget* context, PictureChoice c) -> QCoro::Task<> {
             co_await choosePicture(context, std::move(c));
         }(page, std::move(choice)));
     }},
});
