// The simple video editor on fake players: opening, idle, with words and a song, writing the
// captions down and after a failed pass; its mirror and rotate dialogs; and the crop page with
// and without a crop.
#include "gallery.h"
#include "gallery_helpers.h"

#include "media/src/fake_media_player.h"
#include "media/src/media_drafts.h"
#include "platform/src/json.h"
#include "screen_probe.h"
#include "toolkit_core/src/tasks.h"
#include "video_editor_minimal/src/ui/crop_page.h"
#include "video_editor_minimal/src/ui/video_edit_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

using namespace velto;

namespace {

using std::chrono::seconds;

// A song file the draft can keep: only its name is shown.
QString songFile() {
    // The name is the same as "songName" in the draft below. The file is written once and then
    // reused, and the path is returned even if it could not be opened.
    const QString path = gallery::scratchFolder("video-editor").filePath(QStringLiteral("Summer evening by the lake.m4a"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write("song");
    return path;
}

// The editor on a fake 0:42 video of 1280 × 720 under `name`, with the draft `draft` waiting.
std::function<QWidget*(QWidget*)> videoEditor(const QString& name, const QString& draft = {},
                                         std::chrono::milliseconds openTime = std::chrono::milliseconds(0)) {
    // Nothing but the captures happens at registration; the body runs whenever a page is built.
    // The captures are copies because the arguments are gone by then.
    return [name, draft, openTime](QWidget* host) -> QWidget* {
        const QString path = gallery::scratchFolder("video-editor").filePath(name);
        // Saved before the editor is constructed, under the same path the editor gets. The text
        // must be valid JSON, as the parsed value is used directly. Each page has its own file
        // name, so a draft does not turn up in another page.
        if (!draft.isEmpty()) MediaDrafts::instance().save(VideoEdit::draftKind, path, *json::parse(draft.toUtf8()));
        // Lives only until this lambda returns, so it must be declared before the page and covers
        // just the page's construction.
        FakeMediaPlayers players({seconds(42), QSize(1280, 720), std::nullopt, openTime});
        return new VideoEditPage(path, host);
    };
}

// Writes words down slowly: 40 % and then nothing more.
void slowTranscriber() {
    // A plain assignment, so the transcriber is still in place when "Add captions" is pressed,
    // after the page has been built.
    VideoEditPage::hooks.transcriber = VideoEditTranscriber{
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString, std::function<void(int)> onProgress) -> QCoro::Task<std::vector<TimedWords>> {
            onProgress(40);
            // Nobody completes this, so the task stays suspended with the progress at 40. The
            // shared pointer is held by the coroutine itself and keeps the completion alive
            // meanwhile.
            auto never = std::make_shared<Completion<>>();
            auto waiting = never->wait();
            co_await waiting;
            co_return std::vector<TimedWords>{};
        }};
}

// Waits before and after the click: first until the button exists on the page, then until `after`
// can be seen. The last probe is not tied to the page, so words in a dialog count too.
void pressOnceFound(QWidget* page, const QString& button, const QString& after) {
    gallery::spinUntil([&] { return ScreenProbe(page).find(button) != nullptr; });
    ScreenProbe(page).click(button);
    gallery::spinUntil([&] { return ScreenProbe().shows(after); });
}

QWidget* cropPage(QWidget* host, std::optional<QRectF> start) {
    // Must come before MediaPlayer::create(), which is meant to hand out a fake here.
    FakeMediaPlayers players({seconds(42), QSize(1280, 720)});
    // release() gives up the owning pointer because the page needs the player in its constructor.
    // Until setParent() below, nothing owns the player; from then on the page deletes it.
    MediaPlayer* player = MediaPlayer::create().release();
    const MediaSource source = MediaSource::of(QStringLiteral("clip.mp4"));
    startTask(QStringLiteral("gallery"), player->open(source));
    auto* page = new CropPage(player, VideoShape{VideoEdit::Mirror::none, 0}, start, host);
    player->setParent(page);
    return page;
}

// `%1` takes the song's path, which goes into the JSON unescaped and so must hold no quotes or
// backslashes. The colours are FFFFC107 and FFFFFFFF in hex, more than a signed 32-bit number can
// hold.
const QString wordsAndSong = QStringLiteral(
    R"({"start":3200,"end":36800,"song":"%1","songName":"Summer evening by the lake.m4a","songVolume":0.6,)"
    R"("captions":[{"text":"Best day ever","color":4294951175,"boxed":true,"size":1.2,"x":0.5,"y":0.25},)"
    R"({"text":"at the lake","color":4294967295,"boxed":false,"size":1,"x":0.5,"y":0.8}]})");

}  // namespace

// An hour of opening time keeps the first page in its opening state, while the other editors use
// the default of zero.
[[maybe_unused]] const bool videoEditorPages = gallery::addPages("video_editor", {
    {"editor-opening", videoEditor(QStringLiteral("opening.mp4"), {}, std::chrono::hours(1)), gallery::windowHeight},
    {"editor-idle", videoEditor(QStringLiteral("idle.mp4")), gallery::windowHeight},
    {"editor-words-and-song", [](QWidget* host) { return videoEditor(QStringLiteral("words.mp4"), wordsAndSong.arg(songFile()))(host); },
     gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Change song")); }); }},
    {"editor-transcribing",
     [](QWidget* host) {
         // Set ahead of the editor, so the page never sees another transcriber.
         slowTranscriber();
         return videoEditor(QStringLiteral("spoken.mp4"))(host);
     },
     gallery::windowHeight,
     [](QWidget* page) { pressOnceFound(page, QStringLiteral("Add captions"), QStringLiteral("Writing down what is said… 40%")); }},
    {"editor-failed", videoEditor(QStringLiteral("missing.mp4"), QStringLiteral(R"({"mirror":"selfie","turns":1})")),
     gallery::windowHeight,
     [](QWidget* page) {
         // The label shows the draft's "selfie" mirror, so once it appears the draft has been
         // taken up and "Done" has an edit to work on.
         gallery::spinUntil([&] { return ScreenProbe(page).shows(QStringLiteral("Mirror: Selfie")); });
         ScreenProbe(page).click(QStringLiteral("Done"));
         auto* editing = qobject_cast<VideoEditPage*>(page);
         // Both conditions are needed: an editor that has not started is not busy either, and only
         // the error text tells that the pass has failed.
         gallery::spinUntil([&] { return editing && !editing->isBusy() && !editing->errorText().isEmpty(); });
     }},
    {"mirror-dialog", videoEditor(QStringLiteral("mirror.mp4")), gallery::windowHeight,
     [](QWidget* page) { pressOnceFound(page, QStringLiteral("Mirror"), QStringLiteral("Mirror the video")); }},
    {"rotate-dialog", videoEditor(QStringLiteral("rotate.mp4")), gallery::windowHeight,
     [](QWidget* page) { pressOnceFound(page, QStringLiteral("Rotate"), QStringLiteral("Rotate the video")); }},
    {"crop-new", [](QWidget* host) { return cropPage(host, std::nullopt); }, gallery::windowHeight},
    {"crop-change", [](QWidget* host) { return cropPage(host, QRectF(0.2, 0.15, 0.5, 0.6)); }, gallery::windowHeight},
});
