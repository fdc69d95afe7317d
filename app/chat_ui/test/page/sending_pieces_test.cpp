// The pieces behind sends and the tray that need no page: the status wordings, the readable
// ink, the list of sends in progress, the tray's colours and the Send later waits.
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/sending/chat_sending_bubble.h"
#include "chat_ui/src/page/sending/chat_status_line.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "chat_ui/src/page/tray/pick_delay.h"
#include "screen_probe.h"
#include "tests/support/wait_on_events.h"
#include "ui/src/controls/velto_action.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QPointer>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velto::testing {
namespace {

using namespace ChatStatusWords;

// Tests the parts of sending that work without a chat page: functions from values to words,
// colours and waits, the shared list of sends, and the widgets that draw that list. ChatSending is
// one instance for the whole program, so a test that starts a send also ends it, or the next test
// would find it there. The widget tests change that list and then check that the bubbles follow,
// delivering Qt's pending events by hand because no event loop is running.
TEST(ChatStatusWords, WordEachStateOfALine) {
    // Among the rules in these rows: 0.999 rounds up to 100%, a reason for waiting wins over a
    // time, and a total that is not known is left out. 3725 seconds is 3600 + 120 + 5 and so reads
    // 1:02:05.
    const std::vector<std::pair<QString, QString>> cases{
        {sending("video note", std::nullopt), "Sending video note\u2026"},
        {sending("video note", 0.999), "Sending video note\u2026 100%"},
        {delayed("in 5 min"), "Delayed \u00B7 sends in 5 min"},
        {waiting("", std::nullopt), "Waiting \u00B7 sends when they open the chat"},
        {waiting("", QString("in 1 h")), "Waiting \u00B7 sends in 1 h"},
        {waiting("until they are back", QString("in 1 h")), "Waiting \u00B7 until they are back"},
        {notSent(""), "Not sent \u00B7 tap to try again"},
        {notSent("too big"), "Not sent \u00B7 too big \u00B7 tap to try again"},
        {transcribing(3725, std::nullopt), "Transcribing 1:02:05 so far\u2026"},
        {transcribing(65, 130), "Transcribing 1:05 of 2:10\u2026"},
        {transcribed(65, 130), "Transcribed 1:05 of 2:10"},
        {batteryPaused(0, 600), "Transcribing paused \u00B7 battery below 10%"},
        {batteryPaused(65, std::nullopt), "Transcribing paused after 1:05 \u00B7 battery below 10%"},
        {batteryPaused(65, 130), "Transcribing paused at 1:05 of 2:10 \u00B7 battery below 10%"},
        {stopped(0, std::nullopt), "Transcribing stopped"},
        {stopped(65, 130), "Transcribing stopped at 1:05 of 2:10"},
        {captioning(65, 130, true), "Adding captions 1:05 of 2:10\u2026"},
        {captioning(65, 130, false), "Captions to 1:05 of 2:10"},
    };
    // A pause or stop at 0 names no position, even when the total is known: batteryPaused(0, 600)
    // says nothing of 10:00.
    for (const auto& [words, expected] : cases) EXPECT_EQ(words, expected);
}

TEST(ChatStatusWords, AHeldLineWaitingForItsReaderIgnoresItsTime) {
    ChatLine line;
    line.editExtras().held = "unread";
    // A send time is present, yet the line waits for its reader, so the time must not appear in
    // the words.
    line.editExtras().sendAt = Timestamp::fromMillis(0);
    EXPECT_EQ(delayedNoteWords(line), "Waiting \u00B7 sends when they open the chat");
    // With neither a hold nor a time left, the plain fallback is used.
    line.editExtras().held.reset();
    line.editExtras().sendAt.reset();
    EXPECT_EQ(delayedNoteWords(line), "Waiting to send");
}

TEST(ChatStatusLine, KeepsTheWantedInkOnlyWhereItReads) {
    const QColor surface(Qt::white);
    // The arguments are the surface, the bubble on it and the wanted ink. White on white cannot be
    // read and turns dark, and dark ink on the dark blue bubble turns white.
    EXPECT_EQ(ChatStatusLine::inkOn(surface, Qt::white, Qt::white), QColor(0xFF1C1B1F));
    EXPECT_EQ(ChatStatusLine::inkOn(surface, QColor(0xFF1A237E), QColor(0xFF202020)), QColor(Qt::white));
    // Alpha 0xC0 is 192 of 255, so over white this black blends to a grey of about 63, still dark
    // enough to read.
    const QColor halfBlack = QColor::fromRgba(0xC0000000);
    EXPECT_EQ(ChatStatusLine::inkOn(surface, Qt::white, halfBlack), halfBlack) << "its blend reads well: it stays";
    // A half-transparent bubble counts as blended over the surface.
    EXPECT_EQ(ChatStatusLine::inkOn(Qt::black, QColor::fromRgba(0x10FFFFFF), Qt::black), QColor(Qt::white));
}

TEST(ChatSending, KeepsTheSendsOfEachChatAndTheLinesTheirPartsBecame) {
    ChatSending& sending = ChatSending::instance();
    QSignalSpy told(&sending, &Listenable::changed);
    std::vector<SendingPart> parts;
    for (int index = 0; index < 3; ++index) parts.push_back(std::make_shared<ChatSendingPart>());
    const SendingItem album = sending.startAlbum("u1", parts);
    const SendingItem note = sending.start("u2");
    EXPECT_EQ(sending.inChat("u1"), std::vector<SendingItem>{album});
    EXPECT_TRUE(sending.sentLines("u2").isEmpty());

    ChatLine line;
    line.id = "third";
    // A part that is done with a line is full and adds that line's id to the chat's sent lines.
    // Done without one, it has failed, its progress stays empty and it adds no id.
    sending.partDone(parts[2], line);
    sending.partDone(parts[0], std::nullopt);
    EXPECT_EQ(sending.sentLines("u1"), QSet<QString>{"third"});
    EXPECT_EQ(parts[2]->progress.value(), 1.0);
    EXPECT_TRUE(parts[0]->failed);
    EXPECT_FALSE(parts[0]->progress.value().has_value());

    ChatSending::progress(note, 5, 0);
    EXPECT_FALSE(note->progress.value().has_value()) << "a report without a total changes nothing";
    // 12 of 10 would be 1.2, and the progress is capped at 1.0.
    ChatSending::progress(note, 12, 10);
    EXPECT_EQ(note->progress.value(), 1.0);

    sending.done(album);
    sending.done(note);
    // Forgets the signals of the real endings, so that only the repeated done() is counted.
    told.clear();
    sending.done(note);
    EXPECT_EQ(told.count(), 0) << "a send already gone tells nobody";
    EXPECT_TRUE(sending.items().empty());
}

TEST(ChatSendingBubble, ASentAlbumPartShowsTheLineItBecame) {
    // Notes which lines the loader asks for and answers with an empty path, so the test can see
    // whose picture a tile wants without any file.
    struct Asked final : LinePictureSource {
        QCoro::Task<QString> file(ChatLine line) override {
            ids << line.id;
            co_return QString();
        }
        QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
        QStringList ids;
    } asking;
    const QStringList& asked = asking.ids;
    // Made after its source and so destroyed before it, which keeps the source alive for as long
    // as the loader may call it.
    PictureLoader pictures(asking);
    const auto sentLine = [](const QString& id) {
        ChatLine line;
        line.id = id;
        line.fromMe = true;
        line.serverId = 1;
        ChatAttachment file;
        file.kind = QStringLiteral("image");
        file.name = id + QStringLiteral(".jpg");
        line.attachment = file;
        return line;
    };
    std::vector<SendingPart> parts;
    for (int index = 0; index < 3; ++index) parts.push_back(std::make_shared<ChatSendingPart>());
    // The three parts cover the three states: sent with a line, still on its way, and failed.
    parts[0]->line = sentLine(QStringLiteral("first"));
    parts[2]->failed = true;
    const SendingItem album = ChatSending::instance().startAlbum("u1", parts);
    ChatSendingBubble bubble(album, Qt::white, nullptr, &pictures);
    // Tiles that were replaced are deleted first, or their old names would be read along with the
    // new ones. grab() then paints the bubble without a window, and the events after it let
    // started fetches run.
    const auto shown = [&bubble] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bubble.grab();
        QCoreApplication::processEvents();
        QStringList names;
        for (QWidget* tile : bubble.findChildren<QWidget*>())
            if (!tile->accessibleName().isEmpty()) names << tile->accessibleName();
        return names;
    };
    EXPECT_EQ(shown(), (QStringList{"Sent", "Sending", "Not sent"}));
    EXPECT_EQ(asked, QStringList{"first"}) << "the sent part draws its line's own picture";

    ChatSending::instance().partDone(parts[1], sentLine(QStringLiteral("second")));
    EXPECT_EQ(shown(), (QStringList{"Sent", "Sent", "Not sent"}));
    EXPECT_TRUE(asked.contains("second"));
    ChatSending::instance().done(album);
    // The loader and its source are locals of this test, so no fetch may still be running when
    // they go out of scope.
    EXPECT_TRUE(testing_support::waitOnEvents([&pictures] { return !pictures.busy(); }, std::chrono::seconds(30))) << "the fetches end before their loader goes";
}

TEST(ChatSendingColumn, ASendStartingOrEndingLeavesTheOtherBubblesAndAFocusedCancel) {
    ChatSending& sending = ChatSending::instance();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bubbles = new ChatSendingColumn(QStringLiteral("u7"), &window);
    column->addWidget(bubbles);
    window.resize(420, 700);
    window.show();
    int cancelled = 0;
    const SendingItem video = sending.startVideo("u7", [&cancelled] { ++cancelled; }, [](bool) {}, ChatSendingStage::sending);
    QCoreApplication::processEvents();
    ScreenProbe probe(&window);
    // A QPointer turns null when its widget is deleted, which is how the test notices a bubble
    // that was rebuilt instead of kept.
    QPointer<QWidget> cancel = probe.widget("Cancel: stop sending");
    ASSERT_TRUE(cancel) << probe.describe().toStdString();
    cancel->setFocus();
    // Asks the window and not the application, so the check holds even when the window is not the
    // active one on the desktop.
    ASSERT_EQ(window.focusWidget(), cancel.data());

    const SendingItem note = sending.start("u7");
    QCoreApplication::processEvents();
    EXPECT_EQ(bubbles->bubbleCount(), 2);
    sending.done(note);
    // Widgets given to deleteLater() go only when this event is delivered, so it is sent before
    // the bubbles are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bubbles->bubbleCount(), 1);
    ASSERT_TRUE(cancel) << "the bubble was made anew";
    EXPECT_EQ(window.focusWidget(), cancel.data());
    ASSERT_TRUE(probe.click("Cancel: stop sending"));
    EXPECT_EQ(cancelled, 1);
    sending.done(video);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With its last send gone the column hides itself. isVisibleTo() asks about the column's own
    // state, whether or not the window is on screen.
    EXPECT_FALSE(bubbles->isVisibleTo(&window));
}

TEST(ChatSending, TellsVideoPartsByTheirName) {
    for (const char* video : {"a.MOV", "b.Mp4", "c.webm"}) EXPECT_TRUE(isAlbumVideo(video)) << video;
    // Only the last ending counts, in any case of letters: "c.mp4.jpg" is a picture, and "mp4" has
    // no dot and so no ending.
    for (const char* picture : {"a.gif", "b.heic", "mp4", "c.mp4.jpg"}) EXPECT_FALSE(isAlbumVideo(picture)) << picture;
}

TEST(ChatTrayItem, TakesItsColourByLabel) {
    const auto colourOf = [](const QString& label) {
        ChatTrayItem item;
        item.label = label;
        return item.colour();
    };
    EXPECT_EQ(colourOf("Video note"), VeltoActions::colour(VeltoAction::videoMessage));
    EXPECT_EQ(colourOf("Attach Photos"), VeltoActions::colour(VeltoAction::photos));
    EXPECT_EQ(colourOf("Send later"), QColor(0xFF3949AB));
    EXPECT_EQ(colourOf("Ask for a selfie (3-2-1)"), QColor(0xFFFFA000));
    EXPECT_EQ(colourOf("Ask for a selfie later"), QColor(0xFFFFA000));
    // The hash of "A" is its code 65, and 65 % 10 = 5 picks the sixth colour. An empty label
    // hashes to 0 and takes the first.
    EXPECT_EQ(colourOf("A"), QColor(0xFFFB8C00)) << "65 lands on position 5";
    EXPECT_EQ(colourOf(""), QColor(0xFFD32F2F));
    // A long label wraps the 32-bit hash: 31 * h + c kept below 2^31 at every step.
    quint32 hash = 0;
    const QString longLabel = "Share the whole afternoon with everyone";
    // The same sum as the item's: "Sh" gives 83, then 83 * 31 + 104 = 2677. The unsigned product
    // may wrap at 2^32 without harm, because the mask keeps only the low 31 bits.
    for (const QChar unit : longLabel) hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFF;
    const QRgb palette[] = {0xFFD32F2F, 0xFF8E24AA, 0xFF1E88E5, 0xFF00897B, 0xFF7CB342,
                            0xFFFB8C00, 0xFF6D4C41, 0xFFD81B60, 0xFF00ACC1, 0xFF3949AB};
    EXPECT_EQ(colourOf(longLabel), QColor::fromRgba(palette[hash % 10]));

    ChatTrayItem plain;
    plain.icon = "a";
    plain.onIcon = "b";
    EXPECT_FALSE(plain.isOn()) << "no test: never on";
    plain.on = [] { return true; };
    EXPECT_EQ(plain.shownIcon(), "b");
    // An item that is on but has no icon for it falls back to its plain icon.
    plain.onIcon.clear();
    EXPECT_EQ(plain.shownIcon(), "a");
}

TEST(PickDelay, WaitsFromTheClockNearMidnightAndRefusesPassedTimes) {
    // UTC has no clock changes, so the waits across midnight are exact.
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime lateEvening(QDate(2026, 3, 10), QTime(23, 59, 0), zone);
    const QDateTime nineSharp(QDate(2026, 3, 10), QTime(9, 0, 0), zone);
    using std::chrono::minutes;
    using std::chrono::hours;
    EXPECT_EQ(untilTomorrowNine(lateEvening), hours(9) + minutes(1));
    // At nine sharp the wait runs to the next day's nine, a full 24 hours and not zero.
    EXPECT_EQ(untilTomorrowNine(nineSharp), hours(24));

    const QDateTime now(QDate(2026, 3, 10), QTime(14, 0, 31), zone);
    EXPECT_FALSE(waitUntil(QDate(2026, 3, 10), QTime(14, 1), now)) << "29 s ahead is too soon";
    // From 14:00:31 to 14:02:00 is 89 seconds. The seconds of the current time count, though the
    // picked time has none.
    EXPECT_EQ(waitUntil(QDate(2026, 3, 10), QTime(14, 2), now), std::chrono::seconds(89));
    EXPECT_FALSE(waitUntil(QDate(2026, 3, 10), QTime(13, 0), now));
    // A full minute ahead is enough, and the date is part of the sum: midnight of the 11th is one
    // minute after 23:59 on the 10th.
    EXPECT_EQ(waitUntil(QDate(2026, 3, 11), QTime(0, 0), lateEvening), minutes(1));
}

}  // namespace
}  // namespace velto::testing
