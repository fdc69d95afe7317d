// The media that play inside chat lines: a video with its poster and links, one whose
// thumbnail the member hid, the data-saver note under them, and a voice note playing.
#include "gallery.h"
#include "gallery_helpers.h"
#include "sample_chats.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/video_links.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_players.h"
#include "media/src/fake_media_player.h"
#include "media/src/ui/inline_audio.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace velto;

namespace {

// A poster still: an evening lake.
QByteArray posterBytes() {
    // The stops at 0.55 and 0.56 lie so close that the gradient jumps there, which draws the
    // horizon at about y = 200 of 360. The sun spans y = 134 to 206, so its lower edge just
    // crosses that line.
    QImage still(640, 360, QImage::Format_RGB32);
    QPainter painter(&still);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(250, 170, 110));
    sky.setColorAt(0.55, QColor(120, 90, 160));
    sky.setColorAt(0.56, QColor(40, 70, 120));
    sky.setColorAt(1, QColor(20, 30, 60));
    painter.fillRect(still.rect(), sky);
    painter.setBrush(QColor(255, 230, 150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(430, 170), 36, 36);
    // Painting has to end before the image is encoded, since the painter still holds the image
    // until then.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "JPEG", 85);
    return bytes;
}

// The engine's side of the store: every video has the lake as its poster.
class PosterSource : public ChatMediaSource {
public:
    // Chat id and server id are ignored: every lookup lands on user 5 and key "u5", the same key
    // that mediaListOf opens its list with.
    std::optional<Chat> chatOf(const QString&) const override { return Chat{5, 0}; }
    std::optional<QString> keyOfServerId(qint64) const override { return QStringLiteral("u5"); }
    // Only downloadPoster delivers bytes. A full download completes at once with an empty array,
    // and an upload completes without keeping anything.
    QCoro::Task<QByteArray> download(ChatLine, bool, QString) override { co_return QByteArray(); }
    QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64, QString) override { co_return posterBytes(); }
    QCoro::Task<> uploadPoster(qint64, QByteArray, QString) override { co_return; }
    // Both listeners are dropped, so this source never reports a line as gone or sent.
    void listen(GoneListener, SentListener) override {}
};

Timestamp minutesBeforeSix(int minutes) { return gallery::minutesBeforeYesterdayAt(QTime(18, 0), minutes); }

ChatLine line(const QString& id, int minutes, bool mine) {
    ChatLine made;
    made.id = id;
    made.at = minutesBeforeSix(minutes);
    made.fromMe = mine;
    made.fromUserId = mine ? 0 : 5;
    made.serverId = 2000 + minutes;
    return made;
}

// Takes whole seconds and stores milliseconds, so 42 becomes 42000. The file key is built from the
// line id and thus differs for each video.
ChatLine video(const QString& id, int minutes, bool mine, const QString& name, qint64 seconds) {
    ChatLine made = line(id, minutes, mine);
    ChatAttachment file;
    file.kind = QStringLiteral("video");
    file.name = name;
    file.mime = QStringLiteral("video/mp4");
    file.bytes = 4'200'000;
    file.durationMs = seconds * 1000;
    file.fileKey = QStringLiteral("key of ") + id;  // the service holds a still for it
    made.attachment = file;
    return made;
}

ChatLine voice(const QString& id, int minutes, bool mine, qint64 seconds) {
    ChatLine made = line(id, minutes, mine);
    ChatAudio audio;
    audio.mime = QStringLiteral("audio/mp4");
    audio.seconds = seconds;
    made.audio = audio;
    return made;
}

// One object, built on first use, serves the store, the players and the hidden-thumbnail setting.
// A thumbnail hidden in videoChat is therefore seen by the rows too.
Preferences& prefs() {
    static Preferences made(QDir(gallery::scratchFolder("chat-line-media").path()).filePath(QStringLiteral("preferences.json")));
    return made;
}

// The source is declared before the store and so outlives it, as statics are destroyed in reverse
// order. The same holds for prefs(), which is finished while the store's arguments are evaluated.
ChatMediaStore& mediaStore() {
    static PosterSource source;
    static ChatMediaStore made(source, std::make_unique<ChatMediaFolder>(QDir(gallery::scratchFolder("chat-line-media").path()).filePath("support"),
                                                                         QDir(gallery::scratchFolder("chat-line-media").path()).filePath("tmp")),
                               prefs());
    return made;
}

// The lambda runs once, and later calls return the same engine. Hiding is a toggle, so the current
// state is asked first: with preferences that already hide 2020, a bare toggle would show the
// thumbnail again. The id 2020 comes from v2's 20 minutes.
VeltoChat& videoChat() {
    static VeltoChat* chat = [] {
        ChatLine words = line(QStringLiteral("w1"), 30, false);
        words.text = QStringLiteral("The lake at sunset, with sound");
        std::vector<ChatLine> lines{words, video(QStringLiteral("v1"), 29, false, QStringLiteral("lake at sunset.mp4"), 42),
                                    video(QStringLiteral("v2"), 20, true, QStringLiteral("jetty.mp4"), 75)};
        // The member hid the thumbnail of their own jetty video.
        if (!HiddenThumbnails::hidden(prefs(), 2020)) HiddenThumbnails::toggle(prefs(), 2020);
        return gallery::engineWithAna(QStringLiteral("line_videos.json"), std::move(lines));
    }();
    return *chat;
}

// The id "a1" and its 14 seconds are used again in playFirstNote, which finds the row by that id
// and scripts a player of that length. Change them together.
VeltoChat& voiceChat() {
    static VeltoChat* chat = gallery::engineWithAna(QStringLiteral("line_voices.json"),
                                                    {voice(QStringLiteral("a1"), 12, false, 14), voice(QStringLiteral("m1"), 10, true, 6),
                                                     voice(QStringLiteral("a2"), 8, false, 31)});
    return *chat;
}

// Both chats are opened under "u5", so either engine can be passed in. The host owns the list
// through Qt's parent link.
ChatLineList* mediaListOf(VeltoChat& chat, QWidget* host) {
    auto* list = new ChatLineList(chat, QStringLiteral("u5"), host);
    list->players().useStore(mediaStore(), prefs());
    // Whichever line is asked for, the answer is the same path. The lambda captures nothing, so
    // its coroutine does not depend on the lambda object staying alive.
    list->players().usePlayable([](ChatLine, bool) -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(QDir(gallery::scratchFolder("chat-line-media").path()).filePath(QStringLiteral("played.mp4")));
    });
    return list;
}

// The data saver is on while the page is built and drawn; drawWithPosters puts the slot back.
std::optional<decltype(VeltoChatHooks::hooks.dataSaverOn)>& dataSaverBefore() {
    // Empty means that no earlier hook is being held. The value is set in videoLines and taken out
    // again in drawWithPosters.
    static std::optional<decltype(VeltoChatHooks::hooks.dataSaverOn)> before;
    return before;
}

QWidget* videoLines(QWidget* host) {
    // Saves the hook only if none is held yet. Were the page built twice before being drawn, a
    // second save would store the override itself as the earlier value.
    if (!dataSaverBefore()) dataSaverBefore() = VeltoChatHooks::hooks.dataSaverOn;
    VeltoChatHooks::hooks.dataSaverOn = [] { return true; };
    return mediaListOf(videoChat(), host);
}

// Lets the posters arrive, then draws the rows with them.
void drawWithPosters(QWidget* page) {
    auto* list = qobject_cast<ChatLineList*>(page);
    if (!list) return;
    // A row with a hidden thumbnail is not waited for, so v2 cannot hold up the page. The rows are
    // looked up afresh on each check, and a list without video rows counts as ready.
    gallery::spinUntil([&] {
        for (LineVideo* video : list->findChildren<LineVideo*>())
            if (!video->thumbnailHidden() && !video->hasPoster()) return false;
        return true;
    });
    // The rows are laid out again now that the posters are there, and the grab renders them while
    // the data saver still reads as on. Restoring the hook has to come after both.
    list->view().relayout();
    page->grab();
    // The exchange hands back the saved hook and empties the slot in one step, so the next
    // videoLines call saves afresh.
    if (dataSaverBefore()) VeltoChatHooks::hooks.dataSaverOn = *std::exchange(dataSaverBefore(), std::nullopt);
}

// Their first note is playing, a third of the way through.
void playFirstNote(QWidget* page) {
    auto* list = qobject_cast<ChatLineList*>(page);
    if (!list) return;
    // Being static, the fake players stay in place after this function returns, while the page
    // still shows the note. They must exist before toggle() asks for playback.
    static FakeMediaPlayers players(FakeMediaPlayer::Script{.length = std::chrono::seconds(14)});
    page->grab();
    if (auto* first = list->findChild<InlineAudio*>(QStringLiteral("chat-voice-a1"))) {
        first->toggle();
        // Seeking waits until the note reports that it plays. Five of 14 seconds is about 36
        // percent of the way.
        gallery::spinUntil([&] { return first->isPlaying(); });
        if (first->player()) first->player()->seek(std::chrono::seconds(5));
    }
    // Pending events are handled between the seek and the last grab, so updates queued by the seek
    // can reach the row before it is rendered.
    QCoreApplication::processEvents();
    page->grab();
}

}  // namespace

// The constant exists for its initialiser, which registers the pages before main runs. videoLines
// and drawWithPosters must stay paired, as the second undoes the hook that the first sets.
[[maybe_unused]] const bool chatLineMediaPages = gallery::addPages("chat_line_media", {
    {"video-lines", videoLines, gallery::windowHeight, drawWithPosters},
    {"voice-note-playing", [](QWidget* host) -> QWidget* { return mediaListOf(voiceChat(), host); }, gallery::windowHeight, playFirstNote},
});
