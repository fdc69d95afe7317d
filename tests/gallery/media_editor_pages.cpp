// The media editor on fake players and generated media: empty, with a video, its sound, a
// second sound and a cut section, with the lengths question, and busy saving; the timeline
// walked from the keyboard, its focused block ringed; photo layers over the picture, crop mode,
// the track sheet of each kind, the photo length question, the layer menu and the leave
// question.
#include "gallery.h"
#include "gallery_helpers.h"

#include "media/src/fake_media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "screen_probe.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"

#include "video_editor_advanced/src/ui/crop_overlay.h"
#include "video_editor_advanced/src/ui/media_edit_preview.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

using namespace velto;

namespace {

using std::chrono::seconds;

// A small file made by FFmpeg's generators under `name`, made once.
QString generated(const QString& name, const QStringList& inputs) {
    // The file name alone decides whether anything is made. If the shared "media-editor" folder
    // already holds that name, the old file is returned, so changed `inputs` take effect only
    // after the file is removed or renamed.
    const QString path = gallery::scratchFolder("media-editor").filePath(name);
    if (QFile::exists(path)) return path;
    QProcess ffmpeg;
    // FFmpeg applies options to the file that follows them, so the inputs come first and the
    // output path last. The arguments go as a list without a shell, so the space in "Beach
    // day.mp4" does not split the name.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + inputs + QStringList{path});
    // The path is of use only once FFmpeg has finished writing, so this blocks until the process
    // ends, for 60,000 ms at the longest.
    ffmpeg.waitForFinished(60'000);
    return path;
}

// Gives 12 s of 320x180 picture at 10 frames a second, 120 frames, with a 440 Hz tone. opened()
// repeats the length and size for the fake player, so change both places together.
QString beachVideo() {
    return generated(QStringLiteral("Beach day.mp4"),
                     {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10:duration=12", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=12", "-shortest"});
}

// At 20 s the song outlasts the 12 s video by 8 s. The pages that wait for "The lengths differ"
// need the two to stay unequal.
QString generatedSong() {
    return generated(QStringLiteral("Summer song.wav"), {"-f", "lavfi", "-i", "sine=frequency=330:duration=20"});
}

// A photo of one colour with a white ring, made once.
QString photoFile(const QString& name, QColor colour) {
    // As in generated(), an existing file wins: a new colour for a known name changes nothing
    // until the old file is gone.
    const QString path = gallery::scratchFolder("media-editor").filePath(name);
    if (QFile::exists(path)) return path;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    // The 160-pixel ring is centred: 120 + 80 is half of the 400 width and 70 + 80 is half of the
    // 300 height.
    painter.drawEllipse(QRect(120, 70, 160, 160));
    painter.end();
    image.save(path);
    return path;
}

// `path` is a function rather than a string so that FFmpeg runs when a page is built, not when the
// table at the end is filled.
std::function<QWidget*(QWidget*)> mediaEditor(std::function<QString()> path) {
    return [path](QWidget* host) -> QWidget* { return new MediaEditPage(path(), host); };
}

// Waits for the opening video, whose preview player is a fake one.
bool opened(QWidget* page) {
    // A named local, so the fake players last for the whole wait below; a temporary would be gone
    // before the page had made its player.
    FakeMediaPlayers players({seconds(12), QSize(320, 180)});
    return gallery::spinUntil([&] {
        auto* editing = qobject_cast<MediaEditPage*>(page);
        // The null check comes first because the cast fails for other widgets. Waiting for
        // videoPlayer() as well matters because `players` goes out of scope when this function
        // returns.
        return editing && editing->project().video && !editing->busyText() && editing->videoPlayer();
    });
}

// Gives null for a widget that is not a MediaEditPage. The callers use the result unchecked, so
// they belong only on pages built by mediaEditor().
MediaEditPage* editing(QWidget* page) { return qobject_cast<MediaEditPage*>(page); }

// sendEvent() handles each event before it returns and does not take ownership, so both events can
// live on the stack. They go straight to `target`, whichever widget has the focus.
void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The opened video with two photos laid over it from the playhead at 2 s, until its end.
void withLayers(QWidget* page) {
    // The timeline is used right away, so the video has to be open first. The playhead is then
    // moved before the photos are added, since they start where it stands.
    opened(page);
    EditTimeline* timeline = editing(page)->timeline();
    timeline->setFocus(Qt::TabFocusReason);
    pressKey(timeline, Qt::Key_Right);
    pressKey(timeline, Qt::Key_Right);
    // The hook answers in place of the file dialog. The lambda captures nothing, so its coroutine
    // does not depend on a closure that goes away when the hook is cleared.
    OpenFileDialog::hooks.severalChooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{photoFile(QStringLiteral("Sunset.png"), QColor(0xE6, 0x51, 0x00)),
                              photoFile(QStringLiteral("Harbour.png"), QColor(0x01, 0x57, 0x9B))};
    };
    ScreenProbe(page).click(QStringLiteral("Add photo"));
    gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("How long does each photo show?")); });
    ScreenProbe().click(QStringLiteral("Until the end of the video"));
    ScreenProbe().click(QStringLiteral("Next"));
    // The number has to match the files the chooser returns: with a third photo there, this would
    // wait for a size the project passes or stops at wrongly.
    gallery::spinUntil([&] { return editing(page)->project().overlays.size() == 2; });
    // The hook is static and outlives this page, so it is emptied before another page can pick up
    // these photos.
    OpenFileDialog::hooks.severalChooser = {};
}

// Stops with the length question open. One page shows it like that; the layer menu page goes on
// from it by pressing "Next".
void addOnePhoto(QWidget* page) {
    OpenFileDialog::hooks.severalChooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{photoFile(QStringLiteral("Lighthouse.png"), QColor(0x2E, 0x7D, 0x32))};
    };
    ScreenProbe(page).click(QStringLiteral("Add photo"));
    gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("How long does the photo show?")); });
    // The question appears only after the chooser has answered, so the hook is no longer needed
    // here.
    OpenFileDialog::hooks.severalChooser = {};
}

// Opens the sheet of whichever layer is current, so the caller settles that beforehand: the video
// after opened(), the sound after the timeline keys, a photo after withLayers().
void openSheet(QWidget* page) {
    ScreenProbe(page).click(QStringLiteral("Edit this layer"));
    gallery::spinUntil([&] { return ScreenProbe().find(QStringLiteral("Done")) != nullptr; });
}

}  // namespace

// Initialising this constant is what registers the pages; its value is not read, hence
// maybe_unused. Each entry has a name, a builder, a height and a step that brings the built page
// to the state to be shown.
[[maybe_unused]] const bool mediaEditorPages = gallery::addPages("media_editor", {
    {"editor-empty", mediaEditor([] { return gallery::scratchFolder("media-editor").filePath(QStringLiteral("nothing.mp4")); }), gallery::windowHeight,
     [](QWidget*) {
         // Nothing here writes "nothing.mp4", so opening it fails and the message appears. Keep
         // that name free in the shared scratch folder.
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("That is not a video or sound this editor can read.")); });
     }},
    {"editor-video", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) { opened(page); }},
    {"editor-lengths-question", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         OpenFileDialog::hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
             co_return generatedSong();
         };
         ScreenProbe(page).click(QStringLiteral("Add sound"));
         // The question is left unanswered, because it is what this page shows.
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         OpenFileDialog::hooks.chooser = {};
     }},
    {"editor-sounds-and-cut", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         OpenFileDialog::hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
             co_return generatedSong();
         };
         ScreenProbe(page).click(QStringLiteral("Add sound"));
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         OpenFileDialog::hooks.chooser = {};
         ScreenProbe().click(QStringLiteral("Leave them"));
         // The question has to be gone before "Trim" is pressed on the page beneath it.
         gallery::spinUntil([&] { return !ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         ScreenProbe(page).click(QStringLiteral("Trim"));
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Remove this trim section")); });
     }},
    {"editor-timeline-keyboard", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         EditTimeline* timeline = qobject_cast<MediaEditPage*>(page)->timeline();
         // Qt gives keyboard focus only within the active window, so the window is activated
         // before setFocus().
         QApplication::setActiveWindow(page->window());
         timeline->setFocus(Qt::TabFocusReason);
         for (int key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}) {
             QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
             QApplication::sendEvent(timeline, &press);
         }
         // "Separate" showing is the sign that the keys have reached the sound's block.
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Separate")); });
     }},
    {"editor-photo-layers", mediaEditor(beachVideo), gallery::windowHeight, withLayers},
    {"editor-crop-mode", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         ScreenProbe(page).click(QStringLiteral("Crop"));
         CropOverlay* overlay = editing(page)->preview()->cropOverlay();
         // The keys below go to the overlay's handles, so crop mode must have brought it up first.
         gallery::spinUntil([&] { return overlay->isVisible(); });
         CropHandle* corner = overlay->handle(crop::Corner::topLeft);
         // Even steps press Right and odd ones Down: of 15 presses, 8 go right and 7 down. The
         // opposite corner then takes 10 presses to the left.
         for (int i = 0; i < 15; ++i) pressKey(corner, i % 2 ? Qt::Key_Down : Qt::Key_Right);
         CropHandle* far = overlay->handle(crop::Corner::bottomRight);
         for (int i = 0; i < 10; ++i) pressKey(far, Qt::Key_Left);
         // Focus returns to the first corner last, with the Tab reason, so it is the focused
         // handle in the picture.
         corner->setFocus(Qt::TabFocusReason);
     }},
    {"editor-track-sheet-video", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         openSheet(page);
     }},
    {"editor-track-sheet-sound", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         EditTimeline* timeline = editing(page)->timeline();
         QApplication::setActiveWindow(page->window());
         timeline->setFocus(Qt::TabFocusReason);
         for (int key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}) pressKey(timeline, key);
         // The sound has to be the chosen block before openSheet(), or the sheet would be that of
         // another track.
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Separate")); });
         openSheet(page);
     }},
    {"editor-track-sheet-photo", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         withLayers(page);
         openSheet(page);
     }},
    {"editor-photo-length", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         addOnePhoto(page);
     }},
    {"editor-layer-menu", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         withLayers(page);
         addOnePhoto(page);
         // addOnePhoto() leaves its length question open, and "Next" leads on to the placing
         // question. That one comes up here because two photos are already laid over the video.
         ScreenProbe().click(QStringLiteral("Next"));
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("Where do they go?")); });
     }},
    {"editor-leave-question", mediaEditor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         editing(page)->leave();
         // The question is not answered, so the page stays open beneath it.
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("Save your work?")); });
     }},
});
