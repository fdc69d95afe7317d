// The media editor on fake players and generated media: empty, with a video, its sound, a
// second sound and a cut section, with the lengths question, and busy saving; and the timeline
// walked from the keyboard, its focused block ringed.
#include "gallery.h"

#include "media/src/fake_media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "screen_probe.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

using namespace velto;

namespace {

using std::chrono::seconds;

QTemporaryDir& folder() {
    static QTemporaryDir made;
    return made;
}

// A small file made by FFmpeg's generators under `name`, made once.
QString generated(const QString& name, const QStringList& inputs) {
    const QString path = folder().filePath(name);
    if (QFile::exists(path)) return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + inputs + QStringList{path});
    ffmpeg.waitForFinished(60'000);
    return path;
}

QString beachVideo() {
    return generated(QStringLiteral("Beach day.mp4"),
                     {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10:duration=12", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=12", "-shortest"});
}

QString song() {
    return generated(QStringLiteral("Summer song.wav"), {"-f", "lavfi", "-i", "sine=frequency=330:duration=20"});
}

std::function<QWidget*(QWidget*)> editor(std::function<QString()> path) {
    return [path](QWidget* host) -> QWidget* { return new MediaEditPage(path(), host); };
}

// Waits for the opening video, whose preview player is a fake one.
bool opened(QWidget* page) {
    FakeMediaPlayers players({seconds(12), QSize(320, 180)});
    return gallery::spinUntil([&] {
        auto* editing = qobject_cast<MediaEditPage*>(page);
        return editing && editing->project().video && !editing->busyText() && editing->videoPlayer();
    });
}

}  // namespace

[[maybe_unused]] const bool mediaEditorPages = gallery::addPages("media_editor", {
    {"editor-empty", editor([] { return folder().filePath(QStringLiteral("nothing.mp4")); }), gallery::windowHeight,
     [](QWidget*) {
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("That is not a video or sound this editor can read.")); });
     }},
    {"editor-video", editor(beachVideo), gallery::windowHeight,
     [](QWidget* page) { opened(page); }},
    {"editor-lengths-question", editor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         OpenFileDialog::hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
             co_return song();
         };
         ScreenProbe(page).click(QStringLiteral("Add sound"));
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         OpenFileDialog::hooks.chooser = {};
     }},
    {"editor-sounds-and-cut", editor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         OpenFileDialog::hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
             co_return song();
         };
         ScreenProbe(page).click(QStringLiteral("Add sound"));
         gallery::spinUntil([&] { return ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         OpenFileDialog::hooks.chooser = {};
         ScreenProbe().click(QStringLiteral("Leave them"));
         gallery::spinUntil([&] { return !ScreenProbe().shows(QStringLiteral("The lengths differ")); });
         ScreenProbe(page).click(QStringLiteral("Trim"));
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Remove this trim section")); });
     }},
    {"editor-timeline-keyboard", editor(beachVideo), gallery::windowHeight,
     [](QWidget* page) {
         opened(page);
         EditTimeline* timeline = qobject_cast<MediaEditPage*>(page)->timeline();
         QApplication::setActiveWindow(page->window());
         timeline->setFocus(Qt::TabFocusReason);
         for (int key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}) {
             QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
             QApplication::sendEvent(timeline, &press);
         }
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Separate")); });
     }},
});
