// The status lines of transcripts written on this device, in the rows of a real line list over
// a chat engine signed in against the local test service, with a fake transcriber.
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_services/test/transcripts/held_transcriber.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/transcripts/transcript_tools.h"
#include "routes/message_store.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "wait_for_calls.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace velto;
using namespace velto::testing;

namespace {

const QString busyWords = QStringLiteral("Transcribing on this device\u2026");
const QString stoppedWords = QStringLiteral("Transcribing stopped");

// Holds no co_await or co_return, so it is a plain function and throws at the call itself, not
// when a returned task is awaited. A test in which the captions or the progress turn to the
// service meets the exception.
QCoro::Task<TranscriptState> noService(qint64) { throw std::runtime_error("not asked here"); }

// The -3 is the id that progress is asked about later, as in stopped(-3). Lines kept only on this
// device have such negative ids here, each helper its own, so their states don't mix.
ChatLine videoNoteHere() {
    ChatLine line = lineOf(QStringLiteral("n1"), 10, -3, true);
    line.text.clear();
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("video");
    attachment.name = QStringLiteral("video-message-1700000000000-12s.mp4");
    line.attachment = attachment;
    return line;
}

// Has audio but no attachment, which sets it apart from the video note. Its 20 seconds are read
// out as 0:20 in the last test.
ChatLine shortVoiceNoteHere() {
    ChatLine line = lineOf(QStringLiteral("v1"), 20, -4, true);
    line.text.clear();
    ChatAudio audio;
    audio.seconds = 20;
    line.audio = audio;
    return line;
}

// A recording on the service with its words written down.
ChatLine transcribed(ChatLine line, qint64 serverId, bool fromMe) {
    // The row id follows from the service id: 81 gives "s81", the name the tests look the row up
    // by.
    line.id = QStringLiteral("s%1").arg(serverId);
    line.serverId = serverId;
    line.fromMe = fromMe;
    line.editExtras().transcript = QStringLiteral("see you at eight");
    return line;
}

// Differs from the video note in the attachment's name alone, and that is enough for the tools row
// to offer captions.
ChatLine plainVideo() {
    ChatLine line = videoNoteHere();
    ChatAttachment attachment = *line.attachment;
    attachment.name = QStringLiteral("holiday.mp4");
    line.attachment = attachment;
    return line;
}

// Fixture for the row tests. A test puts its lines into the chat, calls open() to show them, then
// reads the rows through wordsOf() and ringOf() and clicks with tap(). The progress, the captions
// and the transcripts belong to the fixture and not to the list, so a second open() meets the
// state the first one left.
class TranscriptStatusTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
        transcripts = std::make_unique<LocalTranscripts>(progress, captions, engineChat);
    }
    // The order matters. Held transcriptions are let go and their deferred work runs while the
    // list and the engine still exist; then the list goes, because it refers to the engine; the
    // engine stops after it. The check on chat covers a SetUp() that failed before making one,
    // since TearDown() runs then too.
    void TearDown() override {
        transcriber.releaseAll();
        Deferred::drain();
        list.reset();
        if (chat) waitForTask(chat->stop());
        velto::testing::waitForCalls();
    }

    // Lines have to be put into the chat by the test itself. To open a second time, reset the list
    // first: the assignment would otherwise build the new list while the old one is still alive.
    void open() {
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        list->useTranscripts(*transcripts, splits);
        list->resize(800, 700);
        list->show();
        settle();
    }

    // Runs one round of deferred work and then the waiting Qt events, in that order, so events
    // posted by the deferred work are handled too. Work that needs longer is awaited with
    // waitOnEvents().
    void settle() {
        Deferred::drain();
        QApplication::processEvents();
    }

    const RowLayout& layoutOf(const QString& lineId) {
        return list->view().layoutOf(list->lines().rowOfLine(lineId));
    }
    // Gives each piece of words as its own entry, so contains() compares whole labels: a row with
    // only "Transcribe again" does not count as showing "Transcribe".
    QStringList wordsOf(const QString& lineId) {
        QStringList words;
        for (const RowPiece& piece : layoutOf(lineId).pieces)
            if (piece.kind == RowPiece::Kind::words) words << piece.text;
        return words;
    }
    // The share runs from 0 to 1, so 50 percent reads as 0.5. None means that the row has no ring
    // to read.
    std::optional<double> ringOf(const QString& lineId) {
        for (const RowPiece& piece : layoutOf(lineId).pieces)
            if (piece.kind == RowPiece::Kind::spinner) return piece.share;
        return std::nullopt;
    }
    // Clicks the first piece whose words equal the label, through the viewport as a mouse would.
    // Piece rectangles are measured from the top of their row, so the row's top is added: a piece
    // centred at (60, 30) in a row that starts at 120 is clicked at (60, 150).
    void tap(const QString& lineId, const QString& label) {
        const QRect row = list->view().visualRect(list->lines().model()->index(list->lines().rowOfLine(lineId), 0));
        for (const RowPiece& piece : layoutOf(lineId).pieces) {
            if (piece.kind == RowPiece::Kind::words && piece.text == label) {
                QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (piece.rect.center() + QPointF(0, row.top())).toPoint());
                settle();
                // Leaves at once, because settle() may have laid the row out again and the loop is
                // still walking the old pieces.
                return;
            }
        }
        // Records a failure without ending the test, so the checks after a missed tap still run.
        ADD_FAILURE() << "no " << label.toStdString() << " on " << lineId.toStdString();
    }
    // The line must be in the list, as the result is dereferenced unchecked. It is a copy: call
    // again after a change to see the new transcript.
    ChatLine lineNow(const QString& lineId) { return *list->lines().lineById(lineId); }

    std::unique_ptr<VeltoChat> chat;
    HeldTranscriber transcriber;
    // Members are built in the order they are declared, and progress, splits and the transcripts
    // take references to those above them. Keep captions ahead of progress, and both ahead of
    // splits.
    VideoCaptions captions{prefs, noService};
    TranscriptProgress progress{prefs, captions, noService};
    // One recording's file for every line, and the engine's transcripts.
    struct EngineChat final : LocalTranscripts::Chat {
        explicit EngineChat(TranscriptStatusTest& test) : test(test) {}
        QCoro::Task<QString> file(ChatLine, bool) override { co_return QStringLiteral("/media/recording"); }
        // Passes the engine's task on, so a finished transcript lands in the same chat that the
        // rows are drawn from.
        QCoro::Task<> setTranscript(QString key, qint64 serverId, QString text) override {
            return test.chat->transcripts().set(std::move(key), serverId, std::move(text));
        }
        QCoro::Task<> resetTranscript(QString key, qint64 serverId) override {
            return test.chat->transcripts().reset(std::move(key), serverId);
        }
        // Refers to the fixture and not to the engine, because chat is still null when this member
        // is built and is filled in SetUp(). It is looked up at each call.
        TranscriptStatusTest& test;
    } engineChat{*this};
    std::unique_ptr<LocalTranscripts> transcripts;
    // Not reached by lines kept only here.
    SplitTranscripts splits{progress, captions, {}};
    std::unique_ptr<ChatLineList> list;
};

}  // namespace

TEST_F(TranscriptStatusTest, ARecordingKeptHereIsTranscribedWhenShownAndCancelStopsIt) {
    putLines(*chat, "u5", {videoNoteHere(), shortVoiceNoteHere()});
    open();
    ASSERT_EQ(transcriber.asks.size(), 1u);  // the video note splits; the short voice note waits for a tap
    EXPECT_TRUE(wordsOf("n1").contains(busyWords));
    EXPECT_TRUE(wordsOf("n1").contains(QStringLiteral("Cancel")));
    EXPECT_FALSE(ringOf("n1").has_value());  // no percent for a first transcription
    EXPECT_FALSE(wordsOf("v1").contains(busyWords));

    // The fake transcriber still holds its request at this point, so the cancel meets a
    // transcription that is truly under way.
    tap("n1", QStringLiteral("Cancel"));
    EXPECT_FALSE(transcripts->writing(lineNow("n1")));
    EXPECT_TRUE(progress.stopped(-3));
    EXPECT_FALSE(wordsOf("n1").contains(busyWords));
    EXPECT_FALSE(wordsOf("n1").contains(stoppedWords));  // a recording that splits shows no stopped line here
    // Answers the request after it was cancelled. The words must not reach the line, or a
    // cancelled transcript would turn up later by itself.
    transcriber.answer(Cues{part(0, 1000, "too late")});
    settle();
    EXPECT_TRUE(lineNow("n1").extras().transcript.isEmpty());

    // Drops only the list. The same transcripts and progress serve the next one, so the count of
    // requests stays at 1.
    list.reset();
    open();  // shown again in this run: not started again
    EXPECT_EQ(transcriber.asks.size(), 1u);
}

TEST_F(TranscriptStatusTest, AStoppedShortRecordingOffersTranscribeAndShowsItsPercent) {
    putLines(*chat, "u5", {shortVoiceNoteHere()});
    open();
    // Cancels a recording that was not running, since a short voice note waits for a tap. The row
    // reads as stopped all the same.
    transcripts->cancel(lineNow("v1"));
    settle();
    EXPECT_TRUE(wordsOf("v1").contains(stoppedWords));
    EXPECT_TRUE(wordsOf("v1").contains(QStringLiteral("Transcribe")));
    EXPECT_FALSE(wordsOf("v1").contains(QStringLiteral("Transcribe again")));

    tap("v1", QStringLiteral("Transcribe"));
    // The request goes out only after several asynchronous steps, so one settle() may be too
    // early. The assertion also guards the asks[0] below.
    ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return !transcriber.asks.empty(); }, std::chrono::seconds(10)));
    settle();
    EXPECT_TRUE(transcriber.asks[0].fresh);
    // Starting again has to clear the stopped mark, or the row would show both states.
    EXPECT_FALSE(progress.stopped(-4));
    EXPECT_TRUE(wordsOf("v1").contains(busyWords));
    // A transcription asked for by a tap shows its ring from the start, at 0, unlike the one that
    // began by itself in the test before.
    EXPECT_EQ(ringOf("v1"), std::optional(0.0));
    transcriber.asks[0].progress(50);
    settle();
    EXPECT_EQ(ringOf("v1"), std::optional(0.5));

    // The cues are joined with one space: "see you" and "at eight" become "see you at eight".
    transcriber.answer(Cues{part(0, 900, "see you"), part(900, 2000, "at eight")});
    ASSERT_TRUE(velto::testing_support::waitOnEvents(
        [&] { return lineNow("v1").extras().transcript == QStringLiteral("see you at eight"); }, std::chrono::seconds(10)));
    settle();
    EXPECT_TRUE(wordsOf("v1").contains(QStringLiteral("see you at eight")));
    EXPECT_FALSE(wordsOf("v1").contains(busyWords));
    EXPECT_FALSE(wordsOf("v1").contains(stoppedWords));
}

// Checks the choice of links as a plain function of the line, three flags and the chat, so no
// engine or list is needed.
TEST(TranscribeActions, FollowWhatTheLineAllows) {
    HeldTranscriber transcriber;
    ChatLine voice = shortVoiceNoteHere();
    ChatLine theirs = voice;
    theirs.serverId = 70;
    theirs.fromMe = false;  // a friend's voice note is written in shared pieces
    // An id of 0 is neither a negative one kept here nor a positive one from the service, so there
    // is nothing yet to write again.
    ChatLine unsent = voice;
    unsent.serverId = 0;
    ChatLine text = lineOf(QStringLiteral("t1"), 0, -5, true);
    using enum TranscribeAction;
    // The flags are passed on in this order: whether transcribing is offered at all, whether it
    // runs on this device now, and whether some words are already there.
    struct Case {
        const char* name;
        ChatLine line;
        bool offer, busyHere, someWords;
        std::vector<TranscribeAction> actions;
    };
    // The fourth case is the base: offered, idle and with words, it gives both links. The cases
    // around it change one thing each, such as no words, a friend's line or id 0, and lose the
    // second link. Running here leaves only the cancel link, even with words present.
    const std::vector<Case> cases{
        {"busy here", voice, true, true, true, {cancel}},
        {"nothing offered", voice, false, false, true, {}},
        {"no words yet", voice, true, false, false, {transcribe}},
        {"words to write again", voice, true, false, true, {transcribe, transcribeAgain}},
        {"shared pieces", theirs, true, false, true, {transcribe}},
        {"not sent", unsent, true, false, true, {transcribe}},
        {"no recording", text, true, false, true, {transcribe}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcribeActions(c.line, c.offer, c.busyHere, c.someWords), c.actions) << c.name;

    // A friend's recording shared in pieces starts over in their chat, not in a group's.
    ChatLine video = videoNoteHere();
    // A positive id makes it a recording on the service; the line it was copied from is kept only
    // here.
    video.serverId = 71;
    video.fromMe = false;
    ConversationFields withFriend;
    withFriend.key = QStringLiteral("u5");
    withFriend.userId = 5;
    ConversationFields ofGroup;
    ofGroup.key = QStringLiteral("g9");
    ofGroup.groupId = 9;
    const Conversation friendChat(withFriend);
    const Conversation group(ofGroup);
    EXPECT_EQ(transcribeActions(video, true, false, true, &friendChat), (std::vector{transcribe, transcribeAgain}));
    EXPECT_EQ(transcribeActions(video, true, false, true, &group), (std::vector{transcribe}));
    EXPECT_EQ(transcribeActions(video, true, false, true), (std::vector{transcribe}));  // no chat holds it

    // The two hooks are emptied one after the other to show which recording depends on which: the
    // voice note loses its link with the first, the video note only with the second.
    LocalTranscripts::hooks.chunkedTranscriber.reset();
    EXPECT_FALSE(canTranscribeAgain(voice));
    EXPECT_TRUE(canTranscribeAgain(videoNoteHere()));  // the stretch transcriber writes it
    LocalTranscripts::hooks.transcribeRange = {};
    EXPECT_FALSE(canTranscribeAgain(videoNoteHere()));
}

TEST_F(TranscriptStatusTest, TheToolsRowOffersWhatEachFinishedTranscriptAllows) {
    ConversationFields withFriend;
    withFriend.key = QStringLiteral("u5");
    withFriend.userId = 5;
    ConversationFields ofGroup;
    ofGroup.key = QStringLiteral("g9");
    ofGroup.groupId = 9;
    const Conversation friendChat(withFriend);
    const Conversation group(ofGroup);
    // Shared pieces count as all in once this device has seen every piece done.
    for (qint64 serverId : {81, 84, 85}) {
        TranscriptState done;
        done.transcript = QStringLiteral("see you at eight");
        // One piece, number 0, out of 1. Id 83 is not in this loop, which is why its case below
        // gets no links though its line has the same words.
        done.minutes = {0};
        done.of = 1;
        done.complete = true;
        progress.answered(serverId, done);
    }
    ChatLine noWords = transcribed(shortVoiceNoteHere(), 88, true);
    // Blanks alone count as no words, so this line gets no links.
    noWords.editExtras().transcript = QStringLiteral("  ");
    ChatLine text = transcribed(lineOf(QStringLiteral("t"), 0), 89, true);
    // A negative id marks it as kept only here. It can be written again but not edited, although
    // it is the member's own.
    ChatLine keptHere = transcribed(shortVoiceNoteHere(), -6, true);

    using enum TranscribeAction;
    struct Case {
        const char* name;
        ChatLine line;
        const Conversation* chat;
        std::vector<TranscribeAction> links;
    };
    // Editing appears only on the member's own recordings. A friend's can be started over in their
    // own chat but not in a group, as the two cases with id 82 show. Captions don't depend on who
    // sent the video: a friend's plain video in a group still offers them.
    const std::vector<Case> cases{
        {"own short voice note, friend", transcribed(shortVoiceNoteHere(), 80, true), &friendChat, {edit, transcribeAgain}},
        {"own short voice note, group", transcribed(shortVoiceNoteHere(), 80, true), &group, {edit, transcribeAgain}},
        {"friend's short voice note", transcribed(shortVoiceNoteHere(), 82, false), &friendChat, {transcribeAgain}},
        {"friend's short voice note, group", transcribed(shortVoiceNoteHere(), 82, false), &group, {}},
        {"own plain video, all in", transcribed(plainVideo(), 81, true), &friendChat, {edit, transcribeAgain, addCaptions}},
        {"own plain video, pieces still out", transcribed(plainVideo(), 83, true), &friendChat, {}},
        {"own video note, all in", transcribed(videoNoteHere(), 84, true), &friendChat, {edit, transcribeAgain}},
        {"friend's video note, group", transcribed(videoNoteHere(), 85, false), &group, {}},
        {"friend's plain video, group", transcribed(plainVideo(), 81, false), &group, {addCaptions}},
        {"kept only here", keptHere, &friendChat, {transcribeAgain}},
        {"no words", noWords, &friendChat, {}},
        {"not a recording", text, &friendChat, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcriptTools(c.line, c.chat, *transcripts, progress, captions), c.links) << c.name;

    // Captions are kept by service id, so a line built afresh with id 81 sees the change. Waiting
    // for the task first makes sure it is stored before the links are asked for.
    waitForTask(captions.setAdded(81, true));
    EXPECT_EQ(transcriptTools(transcribed(plainVideo(), 81, false), &group, *transcripts, progress, captions),
              std::vector{removeCaptions});
}

TEST_F(TranscriptStatusTest, CaptionLinksUnderAPlainVideoSwitchItsCaptions) {
    TranscriptState done;
    done.transcript = QStringLiteral("see you at eight");
    done.minutes = {0};
    done.of = 1;
    done.complete = true;
    // Reported before the row is shown: a plain video whose pieces are still out offers no links,
    // and there would be nothing to tap.
    progress.answered(81, done);
    putLines(*chat, "u5", {transcribed(plainVideo(), 81, false)});
    open();
    EXPECT_TRUE(wordsOf("s81").contains(QStringLiteral("Add as captions")));
    tap("s81", QStringLiteral("Add as captions"));
    // The tap only starts the change, which finishes later, so the test waits for the captions
    // themselves before it reads the new label.
    ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return captions.shows(lineNow("s81")); }, std::chrono::seconds(10)));
    settle();
    EXPECT_TRUE(wordsOf("s81").contains(QStringLiteral("Remove captions")));
    EXPECT_FALSE(wordsOf("s81").contains(QStringLiteral("Add as captions")));
    tap("s81", QStringLiteral("Remove captions"));
    ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return !captions.shows(lineNow("s81")); }, std::chrono::seconds(10)));
}

TEST_F(TranscriptStatusTest, EditSavesAChangedTranscriptWithItsBannerAndAnUnchangedOneSendsNothing) {
    // Puts a real message into the test service, so that a transcript can be saved to its id. The
    // line with held + 100 has no such message behind it and is refused.
    const qint64 held = json::integerOr(
        messagestore::add(service, Json{{"fromUserId", 7}, {"toUserId", 5}, {"body", "a voice note"}}), "id");
    const ChatLine voice = transcribed(shortVoiceNoteHere(), held, true);
    const ChatLine unknown = transcribed(shortVoiceNoteHere(), held + 100, true);
    putLines(*chat, "u5", {unknown, voice});
    Navigator root;
    root.resize(460, 800);
    root.show();
    ScreenProbe probe(&root);
    TranscriptCommands commands(*chat, *transcripts, splits);
    struct Case {
        const char* name;
        ChatLine line;
        QString answer;
        qsizetype puts;
        QString banner;
        QString kept;
    };
    // All cases work on the same chat, so the order counts: "changed" leaves "see you at nine"
    // behind, and the unchanged case after it would no longer find "see you at eight".
    const std::vector<Case> cases{
        {"unchanged", voice, QStringLiteral("see you at eight"), 0, {}, QStringLiteral("see you at eight")},
        {"refused by the service", unknown, QStringLiteral("see you at ten"), 1,
         QStringLiteral("Not saved. That is no longer there."), QStringLiteral("see you at eight")},
        {"changed", voice, QStringLiteral("see you at nine"), 1, QStringLiteral("Transcript saved."),
         QStringLiteral("see you at nine")},
    };
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/api/messages/%1/transcript").arg(c.line.serverId);
        // The voice line is used by two cases with the same path, so requests are counted from
        // here and not from the start of the test.
        const qsizetype before = service.requestsTo("PUT", path).size();
        bool done = false;
        // The lambda captures nothing and takes pointers as parameters. Parameters are copied into
        // the coroutine's frame, while captures would vanish with the temporary lambda at the end
        // of this statement.
        startTask("edit", [](bool* done, TranscriptCommands* commands, QWidget* context, ChatLine line) -> QCoro::Task<> {
            co_await commands->editTranscript(context, std::move(line));
            *done = true;
        }(&done, &commands, &root, c.line));
        VeltoTextDialog* dialog = nullptr;
        // The condition also stores the dialog it finds, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return (dialog = root.findChild<VeltoTextDialog*>()); },
                                                        std::chrono::seconds(10)))
            << c.name;
        EXPECT_TRUE(probe.shows(QStringLiteral("Edit the transcript"))) << c.name;
        auto* field = dialog->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(field) << c.name;
        EXPECT_EQ(field->toPlainText(), QStringLiteral("see you at eight")) << c.name;
        field->setPlainText(c.answer);
        ASSERT_TRUE(probe.click(QStringLiteral("Save"))) << c.name;
        ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return done; }, std::chrono::seconds(60))) << c.name;
        EXPECT_EQ(service.requestsTo("PUT", path).size() - before, c.puts) << c.name;
        if (!c.banner.isEmpty()) {
            EXPECT_TRUE(NotificationBar::showing(c.banner)) << c.name;
        }
        QString kept;
        // Reads the engine's own lines, as no list is open in this test. After a refusal the old
        // words must still be there.
        for (const ChatLine& line : chat->conversation("u5")->lines())
            if (line.id == c.line.id) kept = line.extras().transcript;
        EXPECT_EQ(kept, c.kept) << c.name;
        // The closed dialog has to be gone before the next round, or findChild() would return it
        // in place of the new one.
        ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return !root.findChild<VeltoTextDialog*>(); },
                                                        std::chrono::seconds(10)));
    }
}

TEST_F(TranscriptStatusTest, AVoiceNoteRowReadsItsLengthAndThenItsWords) {
    putLines(*chat, "u5", {shortVoiceNoteHere(), transcribed(shortVoiceNoteHere(), 80, true)});
    open();
    const auto spoken = [&](const QString& lineId) {
        return list->lines().model()->index(list->lines().rowOfLine(lineId), 0).data(Qt::AccessibleTextRole).toString();
    };
    // Only the start is compared; the row reads on after the comma. Once written down, the words
    // come between the length and that rest.
    EXPECT_TRUE(spoken("v1").startsWith(QStringLiteral("You: Voice note · 0:20, "))) << spoken("v1").toStdString();
    EXPECT_TRUE(spoken("s80").startsWith(QStringLiteral("You: Voice note · 0:20, see you at eight, ")))
        << spoken("s80").toStdString();
}
