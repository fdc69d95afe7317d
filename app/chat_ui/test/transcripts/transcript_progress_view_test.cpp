// The progress line of a recording shared in pieces, in the rows of a real line list over a
// chat engine signed in against the local test service, with a fake transcriber on the virtual
// clock; its buttons are pressed through the accessibility interface a screen reader uses.
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_services/test/transcripts/held_transcriber.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "toolkit_core/src/deferred.h"
#include "wait_for_calls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

using namespace velto;
using namespace velto::testing;

namespace {

constexpr qint64 friendId = 5;

// The list drives everything here: a video row that stays on screen makes it join through splits,
// and the row's words and buttons follow from progress. Tests read the laid-out row and press its
// buttons as a screen reader would, then check the service's log and the transcriber's asks.
class TranscriptProgressViewTest : public ChatEngineTest {
protected:
    void SetUp() override {
        service.devices().add(ServiceDevice{QStringLiteral("token-5"), friendId, QStringLiteral("50")});
        chat = makeEngine();
        chat->conversationWith(friendId);
        transcriber.seconds = 61;
        // Works with a chat that has no files and stores nothing, so any transcript that reaches
        // the service comes from splits.
        local = std::make_unique<LocalTranscripts>(progress, captions, noChat);
        splits = std::make_unique<SplitTranscripts>(
            progress, captions,
            SplitTranscripts::Chat::ofEngine(
                [this]() -> VeltoChat& { return *chat; }, [] { return QStringLiteral("token-7"); },
                [](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return QByteArray("recorded sound"); }, {}));
    }
    void TearDown() override {
        transcriber.releaseAll();
        settle();
        // The list was given local and splits by reference and has to go before them, and splits
        // in turn goes before the engine it calls.
        list.reset();
        splits.reset();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    // One round is not enough: a reply can queue deferred work, that work can change the view, and
    // the view can start another call. The clock is advanced by zero, so due timers run but no
    // time passes; tests move the clock themselves.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            Deferred::drain();
            QApplication::processEvents();
            waitForCalls();
            time.advance(std::chrono::milliseconds(0));
        }
    }

    ChatLine friendsVideo(int number = 1) {
        const qint64 id =
            waitForTask(chat->messageService().sendText(MessageTarget(7), QStringLiteral("video"), QStringLiteral("token-5"))).id;
        ChatLine line = lineOf(QStringLiteral("f%1").arg(number), 0, id, false);
        line.text.clear();
        line.fromUserId = friendId;
        // Number 1 lies 50 times 600 seconds back and number 50 just 600, so a higher number is a
        // newer line and "f1" is the oldest.
        line.at = Clock::nowUtc().plusSeconds(-(51 - number) * 600);  // apart, each its own row
        ChatAttachment attachment;
        attachment.kind = QStringLiteral("video");
        attachment.name = QStringLiteral("beach.mp4");
        attachment.durationMs = 61'000;
        line.attachment = attachment;
        return line;
    }

    void open() {
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        // Handed over before the list is shown, so that the first rows laid out already have their
        // transcripts to ask about.
        list->useTranscripts(*local, *splits);
        list->resize(800, 700);
        list->show();
        settle();
    }

    // Reads the pieces the view has laid out for the row instead of the model, so it sees the text
    // as it is placed on screen. Other kinds of piece are skipped.
    QStringList wordsOf(const QString& lineId) {
        QStringList words;
        for (const RowPiece& piece : list->view().layoutOf(list->lines().rowOfLine(lineId)).pieces)
            if (piece.kind == RowPiece::Kind::words) words << piece.text;
        return words;
    }

    // The buttons a screen reader finds on the line's row.
    std::vector<QAccessibleInterface*> buttonsOf(const QString& lineId) {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list->view());
        // The row is found by its spoken text, since the view's accessible children need not be
        // numbered like the model's rows. The search does not end at the first match, so lines in
        // one test need different texts.
        const QString spoken =
            list->lines().model()->index(list->lines().rowOfLine(lineId), 0).data(Qt::AccessibleTextRole).toString();
        std::vector<QAccessibleInterface*> buttons;
        // Without an accessible interface for the view the result is an empty list, which press
        // then reports as a missing button.
        for (int i = 0; view && i < view->childCount(); ++i) {
            QAccessibleInterface* row = view->child(i);
            if (!row || row->role() != QAccessible::ListItem || row->text(QAccessible::Name) != spoken) continue;
            for (int j = 0; j < row->childCount(); ++j) buttons.push_back(row->child(j));
        }
        return buttons;
    }
    QStringList buttonNames(const QString& lineId) {
        QStringList names;
        for (QAccessibleInterface* button : buttonsOf(lineId)) {
            // Every child of the row is checked, so an element that is not a button fails the test
            // instead of adding a stray name.
            EXPECT_EQ(button->role(), QAccessible::Button);
            names << button->text(QAccessible::Name);
        }
        return names;
    }
    void press(const QString& lineId, const QString& name) {
        for (QAccessibleInterface* button : buttonsOf(lineId)) {
            if (button->text(QAccessible::Name) != name) continue;
            // The accessible rectangle is in screen coordinates and is mapped back into the
            // viewport. A button outside the visible part would be out of reach for a user even if
            // its action worked.
            EXPECT_TRUE(list->view().viewport()->rect().contains(list->view().viewport()->mapFromGlobal(button->rect().center())));
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            settle();
            // Leaves at once: the press may have changed the row, so the remaining interfaces must
            // not be touched.
            return;
        }
        ADD_FAILURE() << "no button " << name.toStdString() << " on " << lineId.toStdString();
    }

    VirtualTime time;
    HeldTranscriber transcriber;
    VideoCaptions captions{prefs, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    TranscriptProgress progress{prefs, captions, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    std::unique_ptr<VeltoChat> chat;
    // No file for any line, and transcripts that go nowhere.
    struct NoChat final : LocalTranscripts::Chat {
        QCoro::Task<QString> file(ChatLine, bool) override { co_return QString(); }
        QCoro::Task<> setTranscript(QString, qint64, QString) override { co_return; }
        QCoro::Task<> resetTranscript(QString, qint64) override { co_return; }
    } noChat;
    std::unique_ptr<LocalTranscripts> local;
    std::unique_ptr<SplitTranscripts> splits;
    std::unique_ptr<ChatLineList> list;
};

}  // namespace

// Takes one video through joining, cancelling and carrying on. Its 61 seconds give pieces at 0, 30
// and 60, of which the first is given up and the second is written.
TEST_F(TranscriptProgressViewTest, AReceivedVideoIsJoinedWhenShownAndItsStatusButtonsStopAndCarryOn) {
    const ChatLine line = friendsVideo();
    putLines(*chat, "u5", {line});
    open();
    EXPECT_TRUE(transcriber.asks.empty());  // the line settles on screen first
    time.advance(std::chrono::seconds(2));
    settle();
    ASSERT_EQ(transcriber.asks.size(), 1u);  // shown without a transcript: this device joins
    EXPECT_TRUE(wordsOf("f1").contains(QStringLiteral("Transcribing audio\u2026")));
    EXPECT_EQ(buttonNames("f1"), QStringList({QStringLiteral("Cancel")}));

    press("f1", QStringLiteral("Cancel"));
    EXPECT_TRUE(progress.stopped(line.serverId));
    // The loop has ended although the transcriber still holds its answer; that answer comes a few
    // lines further down and must not be uploaded.
    EXPECT_TRUE(splits->idle());
    EXPECT_TRUE(wordsOf("f1").contains(QStringLiteral("Transcribing stopped")));
    EXPECT_EQ(buttonNames("f1"), QStringList({QStringLiteral("Transcribe")}));  // nothing written yet to write again
    transcriber.answer(Cues{part(0, 1000, "too late")});
    settle();
    EXPECT_EQ(service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(line.serverId)).size(), 0);

    press("f1", QStringLiteral("Transcribe"));
    ASSERT_EQ(transcriber.asks.size(), 2u);
    EXPECT_FALSE(progress.stopped(line.serverId));
    EXPECT_EQ(transcriber.asks[1].start, 30);  // the service hands out the next piece
    transcriber.answer(Cues{part(30000, 40000, "waves and gulls")});
    settle();
    EXPECT_TRUE(wordsOf("f1").contains(QStringLiteral("waves and gulls")));
    // The time shown is the amount written, not a position: the piece from 30 to 60 s is done, six
    // units of 5, while the first half minute is still missing.
    EXPECT_TRUE(wordsOf("f1").contains(QStringLiteral("Transcribing 0:30 of 1:01\u2026")));
    EXPECT_EQ(buttonNames("f1"), QStringList({QStringLiteral("Cancel")}));
}

TEST_F(TranscriptProgressViewTest, ScrollingThroughVideosJoinsTwoAtATimeAndPollsOnlyTheRowsOnScreen) {
    std::vector<ChatLine> lines;
    for (int number = 1; number <= 50; ++number) lines.push_back(friendsVideo(number));
    putLines(*chat, "u5", lines);
    open();
    list->resize(800, 2400);  // several video rows at once
    settle();
    // Collects server ids, because rows shift as the list scrolls. A row without a line is passed
    // over.
    const auto onScreen = [&] {
        QSet<qint64> ids;
        for (int row : list->view().rowsOnScreen())
            if (const ChatLine* line = list->lines().row(row).line) ids.insert(line->serverId);
        return ids;
    };
    // Counts from the start of the test, so the checks below compare two readings instead of
    // expecting a fixed number.
    const auto polls = [&](qint64 serverId) {
        return service.requestsTo("GET", QStringLiteral("/api/messages/%1/transcript").arg(serverId)).size();
    };
    const QSet<qint64> newest = onScreen();
    // At least three videos must be visible, or the limit of two would not be put to the test, and
    // fewer than all 50, or there would be nothing to scroll to.
    ASSERT_GE(newest.size(), 3);
    ASSERT_LT(newest.size(), 50);

    // Scrolled away within the settle: the newest rows start nothing.
    time.advance(std::chrono::milliseconds(1500));
    // The newest rows had 1.5 s on screen and the rows now shown get one second. Together that is
    // more than the two seconds a row needs, so a wait that was not begun anew for each row would
    // show up as an ask.
    list->view().scrollBy(3000);
    settle();
    time.advance(std::chrono::seconds(1));
    settle();
    EXPECT_TRUE(transcriber.asks.empty());

    // Scrolling to the top, staying a while on each screen, joins two at a time.
    std::size_t most = 0;
    QSet<qint64> seen = newest;
    // Each step moves half the window's height, so rows stay in view over more than one step. The
    // bound of 40 ends the loop even if the view keeps reporting rows at the top.
    for (int step = 0; step < 40 && !list->view().rowsOnScreen().empty(); ++step) {
        time.advance(std::chrono::seconds(3));
        settle();
        seen.unite(onScreen());
        std::size_t going = 0;
        // An ask without an answer is a run in progress; answered ones stay in the list and are
        // not counted.
        for (const auto& ask : transcriber.asks) going += ask.answer->isCompleted() ? 0 : 1;
        most = std::max(most, going);
        // Just one of the two is let go, so the next run has to start beside the one still held.
        // That is what would push the count to three if the limit failed.
        if (going == 2) transcriber.answer(std::nullopt);  // the newer run ends, the next may start
        settle();
        list->view().scrollBy(1200);
        settle();
    }
    // Equality checks both sides: two runs do go on together, and no reading found a third. The
    // count of asks below shows that a freed place is taken again.
    EXPECT_EQ(most, 2u);
    EXPECT_GE(transcriber.asks.size(), 3u);
    EXPECT_TRUE(seen.contains(lines.front().serverId));  // the oldest came on screen

    // Rows that left the view are no longer asked about; coming back, they are again.
    transcriber.releaseAll();
    settle();
    QSet<qint64> joinedAtTop;
    for (qint64 id : onScreen())
        if (!service.requestsTo("POST", QStringLiteral("/api/messages/%1/transcript/next").arg(id)).empty()) joinedAtTop.insert(id);
    // If no row at the top had been joined, the loops that follow would check nothing and pass.
    ASSERT_FALSE(joinedAtTop.isEmpty());
    list->view().scrollToBottom();
    settle();
    std::map<qint64, qsizetype> before;
    // Read after the scroll has settled, so that polls already on their way are part of the
    // starting figure.
    for (qint64 id : joinedAtTop) before[id] = polls(id);
    // Two minutes without a single new poll for these rows show that their polling has ended, not
    // merely slowed down.
    time.advance(std::chrono::minutes(2));
    settle();
    for (qint64 id : joinedAtTop) EXPECT_EQ(polls(id), before[id]) << id;

    // Far more than the list is high, so the view ends up at its top.
    list->view().scrollBy(1'000'000);
    settle();
    time.advance(std::chrono::milliseconds(0));
    settle();
    qsizetype again = 0;
    for (qint64 id : joinedAtTop) again += polls(id) - before[id];
    // One new poll among these rows is enough, because the rows visible now need not be exactly
    // those collected before.
    EXPECT_GE(again, 1);
}

TEST_F(TranscriptProgressViewTest, AnOldRecordingNeverAskedAboutShowsNoProgressLine) {
    ChatLine line = friendsVideo();
    line.at = Clock::nowUtc().plusSeconds(-31 * 60);
    // Nothing is joined here.
    ScopedRestore nothingJoined(LocalTranscripts::hooks, [](auto& hooks) { hooks.chunkedTranscriber.reset(); });
    putLines(*chat, "u5", {line});
    open();
    EXPECT_TRUE(transcriber.asks.empty());
    // The shortened word matches "Transcribing" as well as "Transcribe", so neither a status nor
    // an offer to start may appear on the row.
    EXPECT_FALSE(wordsOf("f1").join(u'|').contains(QStringLiteral("Transcrib")));
    EXPECT_TRUE(buttonNames("f1").isEmpty());
}
