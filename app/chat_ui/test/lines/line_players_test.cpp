// Videos and voice notes playing in their lines, over a real chat engine against the local
// test service, with players that run on the virtual clock.
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/test/media/fake_media_source.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/video_links.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_players.h"
#include "media/src/fake_media_player.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/inline_audio.h"
#include "media/src/ui/inline_video.h"
#include "tests/support/screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// Encodes a plain 320 by 180 picture in memory. The buffer writes straight into the byte array, so
// the result is complete once save returns. Tests set it as the source's poster before they call
// open().
QByteArray posterJpeg() {
    QImage still(320, 180, QImage::Format_RGB32);
    still.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "JPEG");
    return bytes;
}

ChatLine videoLine(const QString& id, qint64 seconds, qint64 serverId, const QString& name = QStringLiteral("clip.mp4")) {
    ChatLine line = lineOf(id, seconds, serverId);
    line.text.clear();
    ChatAttachment file;
    file.kind = QStringLiteral("video");
    file.name = name;
    file.mime = QStringLiteral("video/mp4");
    file.fileKey = QStringLiteral("key of ") + id;
    line.attachment = file;
    return line;
}

// A line with a voice recording and no text. The two seconds are only what the line says of
// itself; the fake player runs for a length of its own, which is why a test has to advance far
// longer to reach the end.
ChatLine voiceLine(const QString& id, qint64 seconds, qint64 serverId, bool fromMe) {
    ChatLine line = lineOf(id, seconds, serverId, fromMe);
    line.text.clear();
    ChatAudio audio;
    audio.mime = QStringLiteral("audio/mp4");
    audio.seconds = 2;
    line.audio = audio;
    return line;
}

// Each test goes through the same order: SetUp makes the engine and a loaded store, the test puts
// its lines into conversation "u5", and open() builds the list over them. Anything the list should
// find at its start, such as a poster or a hook, has to be set before open(). The hooks member
// puts the chat hooks back after the test.
class LinePlayersTest : public ChatEngineTest {
    ScopedRestore<VeltoChatHooks::Hooks> veltoChatHooksHooks{VeltoChatHooks::hooks};
protected:
    void SetUp() override {
        // The set of hidden thumbnails is held outside the fixture, so it is dropped before and
        // after each test; a choice made in one would otherwise reach the next.
        HiddenThumbnails::forget();
        chat = makeEngine();
        chat->conversationWith(5);
        store = std::make_unique<ChatMediaStore>(
            source, std::make_unique<ChatMediaFolder>(folder.filePath(QStringLiteral("support")), folder.filePath(QStringLiteral("tmp"))),
            prefs);
        // Loading is waited for here, so no test hands the list a store that is still being read.
        waitForTask(store->load());
    }
    void TearDown() override {
        // The list goes first: it was given the engine, the store and the preferences by
        // reference, and its playable callback holds this fixture. Only then is the engine
        // stopped.
        list.reset();
        HiddenThumbnails::forget();
        if (chat) waitForTask(chat->stop());
    }

    // Builds a new list over whatever the conversation holds. The engine, store and preferences
    // outlive the list, so a test can drop it and call this again to act out a second run.
    void open() {
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        list->players().useStore(*store, prefs);
        // Takes the place of the real fetch and records every request in order: a video "v1"
        // leaves "v1", a voice note "a" leaves "a voice". The path returned is only put together
        // from the line's id; no file is written here.
        list->players().usePlayable([this](ChatLine line, bool voice) -> QCoro::Task<std::optional<QString>> {
            played << line.id + (voice ? QStringLiteral(" voice") : QString());
            co_return std::optional<QString>(folder.filePath(line.id));
        });
        list->resize(800, 700);
        list->show();
        // Lays the rows out and handles the pending events, so that tests can look for the players
        // in them right after open().
        list->view().relayout();
        QApplication::processEvents();
    }
    // Object names are a prefix and the line's id, such as "chat-voice-a". The result is null when
    // no such child of that type exists, so callers check it first.
    template <typename Player>
    Player* playerOf(const QString& objectName) { return list->findChild<Player*>(objectName); }

    VirtualTime time;
    FakeMediaPlayers players;
    FakeMediaSource source;
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<ChatMediaStore> store;
    std::unique_ptr<ChatLineList> list;
    QStringList played;
};

TEST_F(LinePlayersTest, AVideoPlaysInItsLineUnderItsPosterWithItsLinks) {
    source.poster = posterJpeg();
    putLines(*chat, QStringLiteral("u5"), {videoLine(QStringLiteral("v1"), 10, 41)});
    open();
    auto* video = list->findChild<LineVideo*>();
    ASSERT_NE(video, nullptr);
    // The poster does not have to be there when open() returns, so the test waits for it before it
    // checks the rest.
    ASSERT_TRUE(ScreenProbe(list.get()).waitFor([&] { return video->hasPoster(); }));
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(video->player()->width(), LineVideo::videoWidth);
    ScreenProbe probe(list.get());
    EXPECT_TRUE(probe.find(QStringLiteral("Save"), QAccessible::Button));
    EXPECT_TRUE(probe.find(QStringLiteral("Share"), QAccessible::Button));
    EXPECT_TRUE(probe.find(QStringLiteral("Hide thumbnail"), QAccessible::Button));
    EXPECT_FALSE(probe.shows(QStringLiteral("Data saver: videos are kept small.")));

    probe.click(QStringLiteral("Play video"), QAccessible::Button);
    // Time stands still unless a test moves it; this step lets the work started by the click run
    // before the results are read.
    time.advance(10ms);
    EXPECT_EQ(played, QStringList{QStringLiteral("v1")});
    ASSERT_NE(video->player()->controller(), nullptr);
    EXPECT_TRUE(video->player()->controller()->isPlaying());
    EXPECT_LE(video->player()->height(), LineVideo::videoMaxHeight);
}

// Save and Share under the player hand on the line's own media, from the store the player shows,
// under the plain "Velto video" name.
TEST_F(LinePlayersTest, SaveAndSharePressedInTheLineHandOnItsVideo) {
    // The replacements below capture locals of this test by reference, so the former hooks must be
    // back once it ends.
    ScopedRestore<ShareSheet::Hooks> sheetHooks{ShareSheet::hooks};
    ScopedRestore<PhotoLibrary::Hooks> libraryHooks{PhotoLibrary::hooks};
    QStringList sharedNames;
    QByteArray shared, saved;
    // Reads each file while the share call is still running, so the check does not depend on how
    // long the file is kept. The bytes of a later file would replace those of an earlier one; the
    // name list, expected to hold exactly one entry, shows that there was only one.
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString) -> QCoro::Task<> {
        for (const SharedFile& file : files) {
            sharedNames << QFileInfo(file.path).fileName();
            QFile read(file.path);
            if (read.open(QIODevice::ReadOnly)) shared = read.readAll();
        }
        co_return;
    };
    PhotoLibrary::hooks.saveVideo = [&](QString path, QString, QString) -> QCoro::Task<> {
        QFile read(path);
        if (read.open(QIODevice::ReadOnly)) saved = read.readAll();
        co_return;
    };
    Navigator root;  // the window whose banner tells what a save did
    root.resize(800, 700);
    root.show();
    ChatLine line = videoLine(QStringLiteral("v1"), 10, 41);
    putLines(*chat, QStringLiteral("u5"), {line});
    open();
    ScreenProbe probe(list.get());

    ASSERT_TRUE(probe.click(QStringLiteral("Share"), QAccessible::Button));
    // The bytes are assigned in one go, so a non-empty array means the whole file was read. The
    // names are filled in just before that, so they can be compared as well.
    ASSERT_TRUE(probe.waitFor([&] { return !shared.isEmpty(); }, 60s));
    EXPECT_EQ(shared, QByteArray("bytes of 41"));
    // The name is made from the line's time in milliseconds and not from the attachment, which is
    // called "clip.mp4" here.
    EXPECT_EQ(sharedNames, QStringList{QStringLiteral("Velto video ") + QString::number(line.at.millis()) + QStringLiteral(".mp4")});

    ASSERT_TRUE(probe.click(QStringLiteral("Save"), QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return !saved.isEmpty(); }, 60s));
    EXPECT_EQ(saved, QByteArray("bytes of 41"));
    EXPECT_TRUE(probe.waitFor([] { return NotificationBar::showing(QStringLiteral("Saved to your photos.")); }, 60s));
}

// While a conversation page answers video notes, a tap on someone's note hands it to the page
// instead of playing it; the member's own note plays in its line.
TEST_F(LinePlayersTest, TheirVideoNoteIsAnsweredOnATapAndMineIsPlayed) {
    // The opener is a static function shared by the whole process, and the one set below holds a
    // local list, so it is put back at the end.
    ScopedRestore<std::function<void(const ChatLine&)>> opener{LineVideoNoteOpener::open};
    QStringList answered;
    LineVideoNoteOpener::open = [&](const ChatLine& line) { answered << line.id; };
    // Apart from id, time and server id, the attachment's name is all that sets these lines apart
    // from the plain videos of the other tests. The second line also gets fromMe, and that decides
    // between answering and playing.
    ChatLine theirs = videoLine(QStringLiteral("theirs"), 10, 41, QStringLiteral("video-message-1700000000000-4s.mp4"));
    ChatLine mine = videoLine(QStringLiteral("mine"), 20, 42, QStringLiteral("video-message-1700000001000-3s.mp4"));
    mine.fromMe = true;
    putLines(*chat, QStringLiteral("u5"), {theirs, mine});
    open();
    ScreenProbe probe(list.get());

    ASSERT_TRUE(probe.click(QStringLiteral("Answer with a video note"), QAccessible::Button));
    time.advance(10ms);
    EXPECT_EQ(answered, QStringList{QStringLiteral("theirs")});
    EXPECT_TRUE(played.isEmpty());

    // Both lines hold a video, so the member's own is looked up by its id and not by type alone.
    auto* own = list->findChild<LineVideo*>(QStringLiteral("chat-video-mine"));
    ASSERT_NE(own, nullptr);
    QTest::mouseClick(own->player()->placeholderButton(), Qt::LeftButton);
    time.advance(10ms);
    EXPECT_EQ(played, QStringList{QStringLiteral("mine")});
    // The count is still the one from the first tap, so playing the own note did not go through
    // the opener too.
    EXPECT_EQ(answered.size(), 1);
}

TEST_F(LinePlayersTest, AHiddenThumbnailStaysHiddenInTheNextRunAndTheNoteShowsWithTheSaverOn) {
    source.poster = posterJpeg();
    // Set before open(), so the list is built with the saver already on.
    VeltoChatHooks::hooks.dataSaverOn = [] { return true; };
    putLines(*chat, QStringLiteral("u5"), {videoLine(QStringLiteral("v1"), 10, 41)});
    open();
    ScreenProbe probe(list.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("Data saver: videos are kept small.")));
    auto* video = list->findChild<LineVideo*>();
    ASSERT_NE(video, nullptr);
    probe.click(QStringLiteral("Hide thumbnail"), QAccessible::Button);
    EXPECT_TRUE(video->thumbnailHidden());
    EXPECT_TRUE(probe.find(QStringLiteral("Show thumbnail"), QAccessible::Button));

    list.reset();
    HiddenThumbnails::forget();  // as the next run: the set is read again from the preferences
    open();
    // The earlier pointer died with the first list, so the widget has to be looked up again. The
    // new one was never clicked; its hidden state can only come from what was stored.
    video = list->findChild<LineVideo*>();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->thumbnailHidden());
    EXPECT_TRUE(ScreenProbe(list.get()).find(QStringLiteral("Show thumbnail"), QAccessible::Button));
}

// The lines stand in the order a, mine, b at 10, 20 and 30 seconds. Only a is started by hand;
// when it ends, the own note between them is passed over and b starts.
TEST_F(LinePlayersTest, TheirVoiceNotePlaysInItsLineAndTheirNextFollowsNeverMine) {
    putLines(*chat, QStringLiteral("u5"),
             {voiceLine(QStringLiteral("a"), 10, 51, false), voiceLine(QStringLiteral("mine"), 20, 52, true),
              voiceLine(QStringLiteral("b"), 30, 53, false)});
    open();
    InlineAudio* first = playerOf<InlineAudio>(QStringLiteral("chat-voice-a"));
    InlineAudio* mine = playerOf<InlineAudio>(QStringLiteral("chat-voice-mine"));
    InlineAudio* next = playerOf<InlineAudio>(QStringLiteral("chat-voice-b"));
    ASSERT_TRUE(first && mine && next);
    EXPECT_TRUE(first->isVisible());
    first->toggle();
    time.advance(10ms);
    EXPECT_TRUE(first->isPlaying());
    time.advance(61s);  // the fake player's whole length
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(next->isPlaying());
    EXPECT_FALSE(mine->isPlaying());
    // Two requests in this order also show that the own note was not even fetched, which the
    // isPlaying check alone would not tell.
    EXPECT_EQ(played, (QStringList{QStringLiteral("a voice"), QStringLiteral("b voice")}));
}

// The bubble is as wide as the player in it: the member's own note, drawn at the right edge,
// stays inside the list.
TEST_F(LinePlayersTest, AVoiceNotesBubbleHoldsItsWholePlayer) {
    putLines(*chat, QStringLiteral("u5"), {voiceLine(QStringLiteral("mine"), 20, 52, true)});
    open();
    InlineAudio* mine = playerOf<InlineAudio>(QStringLiteral("chat-voice-mine"));
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->isVisible());
    // The player's rectangle is moved into the viewport's coordinates, because its own position is
    // relative to its parent. The viewport must contain it whole, so a player that sticks out by
    // one pixel at the right edge fails; the message then gives its position, its width and the
    // viewport's width.
    const QRect shown(mine->mapTo(list->view().viewport(), QPoint(0, 0)), mine->size());
    EXPECT_TRUE(list->view().viewport()->rect().contains(shown))
        << shown.x() << "+" << shown.width() << " in " << list->view().viewport()->width();
}

TEST_F(LinePlayersTest, APlayersButtonsAreReachedByTab) {
    putLines(*chat, QStringLiteral("u5"), {videoLine(QStringLiteral("v1"), 10, 41)});
    open();
    auto* video = list->findChild<LineVideo*>();
    ASSERT_NE(video, nullptr);
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // window is made active before the focus is set.
    QApplication::setActiveWindow(list.get());
    video->player()->placeholderButton()->setFocus();
    QStringList reached;
    // The name is noted before Tab is pressed, so the list starts with the button focused above.
    // Four rounds give the four expected names, and the loop ends early if the focus is lost,
    // which then shows as a shorter list.
    for (int i = 0; i < 4 && QApplication::focusWidget(); ++i) {
        reached << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(reached, (QStringList{"Play video", "Save", "Share", "Hide thumbnail"}));
}

}  // namespace
