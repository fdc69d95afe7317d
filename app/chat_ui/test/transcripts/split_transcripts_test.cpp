// Shared transcription of recordings: a chat engine signed in against the local test service,
// which hands out the pieces over real HTTP, with a fake transcriber whose answers the tests
// hold back and release on the virtual clock.
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_services/test/transcripts/held_transcriber.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "platform/src/app_folders.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/debug_line.h"
#include "wait_for_calls.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// The friend's user id appears in three forms that must agree: this number, the device token
// "token-5" and the conversation key "u5". The member under test is user 7 with "token-7".
constexpr qint64 friendUserId = 5;

// With mine set the line comes from user 7, otherwise from the friend, and the receiver's rules
// differ between the two. The text is emptied so that the attachment's kind and name are what the
// code has to judge by.
ChatLine recordingLine(qint64 serverId, const QString& name, bool mine = false, const QString& kind = QStringLiteral("video")) {
    ChatLine line = lineOf(QStringLiteral("r%1").arg(serverId), 10, serverId, mine);
    line.text.clear();
    line.fromUserId = mine ? 7 : friendUserId;
    ChatAttachment attachment;
    attachment.kind = kind;
    attachment.name = name;
    line.attachment = attachment;
    return line;
}

// Unlike recordingLine, this sets audio and no attachment, so its length is known from the line
// itself.
ChatLine voiceLine(qint64 serverId, qint64 seconds, bool mine = false) {
    ChatLine line = lineOf(QStringLiteral("v%1").arg(serverId), 10, serverId, mine);
    line.text.clear();
    ChatAudio audio;
    audio.seconds = seconds;
    line.audio = audio;
    return line;
}

// Lists files by prefix over the whole temporary folder, so a copy left behind by any run shows up
// in the count. Tests expect one while a piece is held and none once the run has ended.
QStringList splitCopies() {
    return QDir(AppFolders::temporary()).entryList({QStringLiteral("split_*")}, QDir::Files);
}

// A test starts a loop with startTask, and settle carries its claim to the service and back. The
// loop then waits in transcriber.asks until the test answers, and the next settle lets the upload
// and the following claim through. What went over the wire is read from the service's request log,
// and what the member sees from chat and progress.
class SplitTranscriptsTest : public ChatEngineTest {
protected:
    void SetUp() override {
        // The service has to know the friend's token before sentByFriend or friendWrites can act
        // in the friend's name.
        service.devices().add(ServiceDevice{QStringLiteral("token-5"), friendUserId, QStringLiteral("50")});
        chat = makeEngine();
        chat->conversationWith(friendUserId);
        // 61 seconds in units of 5 make 13 units. At 6 units a claim that gives pieces of 6, 6 and
        // 1, starting at 0, 30 and 60 seconds.
        transcriber.seconds = 61;
        splits = std::make_unique<SplitTranscripts>(progress, captions, engineChat());
    }
    // The order matters. Held answers are released first so that waiting loops can run to their
    // end, and splits goes while chat still exists, because its callbacks dereference chat. The
    // engine stops after that, and the last wait collects calls still on the wire.
    void TearDown() override {
        transcriber.releaseAll();
        settle();
        splits.reset();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    // The engine is looked up at each call, not captured by value, so this may be built at any
    // time but used only while chat is set. The sound is the same few bytes for every line; length
    // and words come from the fake transcriber.
    SplitTranscripts::Chat engineChat() {
        return SplitTranscripts::Chat::ofEngine(
            [this]() -> VeltoChat& { return *chat; }, [] { return QStringLiteral("token-7"); },
            [](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return QByteArray("recorded sound"); }, {});
    }

    // A recording the friend sent, on the service.
    qint64 sentByFriend() {
        // Sent with the friend's token to user 7, so for the member it is an incoming message.
        // Each call makes a new message, which lets one test run several independent loops.
        return waitForTask(chat->messageService().sendText(MessageTarget(7), QStringLiteral("video"), QStringLiteral("token-5"))).id;
    }

    // Lets every call on the wire come back, then moves the clock.
    void settle(std::chrono::milliseconds by = 0ms) {
        // The first wait lets replies arrive and set their timers before the clock moves;
        // otherwise a timer set late would miss the step. The second wait covers the calls those
        // timers make.
        waitForCalls();
        time.advance(by);
        waitForCalls();
    }

    // Bodies come back in the order they were logged, starting from the last clearRequests, so
    // claims[0] is the first claim since then.
    QList<Json> claimsSent(qint64 id) {
        QList<Json> bodies;
        for (const LoggedRequest& request : service.requestsTo("POST", QStringLiteral("/api/messages/%1/transcript/next").arg(id)))
            bodies.append(*json::parse(request.body));
        return bodies;
    }
    // Counts the requests sent, whoever sent them and whatever the service replied, so the
    // friend's uploads are included.
    int uploads(qint64 id) { return int(service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id)).size()); }

    // The friend's device takes the next piece and uploads its words.
    void friendWrites(qint64 id, const QString& words) {
        // Goes through the service directly, with no length given, and uploads exactly the run the
        // service handed out: its start, unit and number of units.
        const TranscriptClaim claim =
            waitForTask(chat->messageService().nextTranscriptPiece(id, std::nullopt, 6, QStringLiteral("token-5")));
        // An ASSERT in a helper leaves only the helper. It keeps claim.start from being
        // dereferenced when the service has no piece to give, while the calling test carries on.
        ASSERT_TRUE(claim.start);
        waitForTask(chat->messageService().setTranscriptPiece({}, id, *claim.start, words, MessageTarget(7), claim.unit,
                                                              claim.units, QStringLiteral("token-5")));
    }

    // The hooks are static and shared by the whole process. This puts them back after each test,
    // so that lambdas holding a test's local variables do not reach the next one.
    ScopedRestore<SplitTranscripts::Hooks> splitHooks{SplitTranscripts::hooks};
    VirtualTime time;
    HeldTranscriber transcriber;
    // The callback reads chat, which is declared further down and filled in SetUp, so it must not
    // be called before then. Captions also has to stand before progress, which takes it as an
    // argument.
    VideoCaptions captions{prefs, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    TranscriptProgress progress{prefs, captions, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<SplitTranscripts> splits;
};

}  // namespace

// A voice note splits from 61 seconds on, while one of 60 seconds or of unknown length does not.
// Attachments are judged without a length: the video and the call recording split, the document
// does not.
TEST(SplitTranscriptsLines, WhichRecordingsSplit) {
    struct Case {
        const char* name;
        ChatLine line;
        bool splits, plainVideo;
    };
    // An audio attachment without any length. It has to split all the same, which sets it apart
    // from the voice note of length 0.
    const ChatLine call = recordingLine(3, QStringLiteral("call-recording-1-part1.m4a"), false, QStringLiteral("audio"));
    const ChatLine file = recordingLine(4, QStringLiteral("notes.pdf"), false, QStringLiteral("file"));
    const std::vector<Case> cases{
        {"a voice note of a minute", voiceLine(1, 60), false, false},
        {"a voice note of 61 seconds", voiceLine(2, 61), true, false},
        {"a voice note without a length", voiceLine(2, 0), false, false},
        {"a video", recordingLine(5, QStringLiteral("holiday.mp4")), true, true},
        {"a video note", recordingLine(6, QStringLiteral("video-message-1-12s.mp4")), true, false},
        {"a call recording", call, true, false},
        {"a file", file, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitTranscripts::splits(c.line), c.splits) << c.name;
        // The holiday video and the video note have the same kind and differ in their names, so it
        // is the name that keeps a video note from counting as a plain video.
        EXPECT_EQ(SplitTranscripts::plainVideo(c.line), c.plainVideo) << c.name;
    }
}

// Follows one recording through three rounds of claim, transcribe and upload, then checks that the
// run leaves nothing behind: no copy on disk, no further claim and an idle loop.
TEST_F(SplitTranscriptsTest, AReceivedRecordingIsWrittenPieceByPieceUntilTheServiceHasItAll) {
    const qint64 id = sentByFriend();
    const ChatLine line = recordingLine(id, QStringLiteral("holiday.mp4"));
    putLines(*chat, "u5", {line});
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
    settle();
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));  // begun already: nothing more
    settle();
    ASSERT_EQ(transcriber.asks.size(), 1u);
    EXPECT_EQ(transcriber.asks[0].start, 0);
    EXPECT_EQ(transcriber.asks[0].length, 30);
    EXPECT_FALSE(splits->idle());
    int released = 0;
    // Counts releases in place of the real one, so the test can tell a refused request from one
    // carried out.
    SplitTranscripts::hooks.releaseModel = [&] { ++released; };
    splits->releaseModelWhenIdle();
    EXPECT_EQ(released, 0);  // hiding the app keeps the model while pieces are written
    EXPECT_EQ(splitCopies().size(), 1);
    const auto working = progress.statusOf(line);
    ASSERT_TRUE(working);
    EXPECT_TRUE(working->workingHere);
    EXPECT_EQ(working->totalUnits, 13);  // 61 s in units of 5

    // Cue times count from the start of the recording, not of the piece, as the second answer at
    // 30000 shows. The padded " first " is trimmed and the cues are joined with single spaces,
    // giving "first words".
    transcriber.answer(Cues{part(0, 4000, " first "), part(4000, 29000, "words")});
    settle();
    ASSERT_EQ(transcriber.asks.size(), 2u);
    EXPECT_EQ(transcriber.asks[1].start, 30);
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, QStringLiteral("first words"));
    transcriber.answer(Cues{part(30000, 40000, "second")});
    settle();
    ASSERT_EQ(transcriber.asks.size(), 3u);
    // The first two pieces took 12 of the 13 units. The last ask covers a full unit of 5 seconds
    // although just one second of sound remains after 60.
    EXPECT_EQ(transcriber.asks[2].length, 5);  // one unit is left
    transcriber.answer(Cues{part(60000, 61000, "end")});
    settle();

    EXPECT_EQ(transcriber.asks.size(), 3u);
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, QStringLiteral("first words second end"));
    EXPECT_TRUE(progress.doneHere(id));
    EXPECT_TRUE(splits->idle());
    splits->releaseModelWhenIdle();
    // Two requests were made and one release happened, so the request made while a piece was being
    // written had no effect of its own.
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(splitCopies().isEmpty());
    const QList<Json> claims = claimsSent(id);
    // Three claims for three pieces: the loop learns from its last upload that everything is
    // written and does not ask again.
    ASSERT_EQ(claims.size(), 3);
    for (const Json& claim : claims) {
        EXPECT_EQ(json::integerOr(claim, "seconds"), 61);  // measured here, so sent with each claim
        // Even the last claim asks for 6 units; it is the service that cuts the answer down to the
        // one unit left.
        EXPECT_EQ(json::integerOr(claim, "units"), 6);
    }
    EXPECT_EQ(uploads(id), 3);
}

// At 90 seconds the voice note is long enough to split, so being the member's own is what keeps it
// from being joined. The second line can reuse the id because the first started no loop.
TEST_F(SplitTranscriptsTest, TheMembersOwnVoiceNoteIsLeftToItsSenderButTheirVideoIsJoined) {
    const qint64 id = sentByFriend();
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), voiceLine(id, 90, true)));
    settle();
    EXPECT_TRUE(transcriber.asks.empty());
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), recordingLine(id, QStringLiteral("mine.mp4"), true)));
    settle();
    EXPECT_EQ(transcriber.asks.size(), 1u);
}

TEST_F(SplitTranscriptsTest, WhenAnotherDeviceFinishesThePieceFirstItsWordsAreTakenAndThisDeviceStops) {
    const qint64 id = sentByFriend();
    const ChatLine line = recordingLine(id, QStringLiteral("holiday.mp4"));
    putLines(*chat, "u5", {line});
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
    settle();
    ASSERT_EQ(transcriber.asks.size(), 1u);
    // The service hands the same first piece to the friend's device again, which is quicker.
    service.store("transcripts")[std::to_string(id)]["claimed"] = Json::array();
    // The friend is given units 1 to 6 again and uploads them while this device's transcriber is
    // still held on the same sound.
    friendWrites(id, QStringLiteral("theirs"));
    // Five seconds on the clock are enough for the loop to learn that its piece is done elsewhere.
    // It must become idle without waiting for the transcriber, whose answer is still held.
    settle(5s);
    EXPECT_TRUE(splits->idle());
    const auto status = progress.statusOf(line);
    ASSERT_TRUE(status);
    // Six of 13 units are done, yet this device makes no new ask: losing a piece to another device
    // ends its run instead of moving it on to the next piece.
    EXPECT_EQ(status->doneCount, 6);
    EXPECT_FALSE(status->workingHere);
    EXPECT_EQ(status->transcript, QStringLiteral("theirs"));

    // The answer arrives after the loop has ended and has to be dropped; uploading it would send
    // words for a run that is already written.
    transcriber.answer(Cues{part(0, 1000, "too late")});
    settle();
    EXPECT_EQ(uploads(id), 1);  // only the friend's
    EXPECT_EQ(transcriber.asks.size(), 1u);
    // The service refuses a run that is done already.
    const TranscriptState late = waitForTask(chat->messageService().setTranscriptPiece(
        {}, id, 1, QStringLiteral("late"), MessageTarget(friendUserId), 5, 6, QStringLiteral("token-7")));
    // A refused run is no error for the caller. The reply has ignored set and carries the standing
    // text, so the caller can take those words over.
    EXPECT_TRUE(late.ignored);
    EXPECT_EQ(late.transcript, QStringLiteral("theirs"));
}

// Each case runs the loop twice on the same message: once to see that a piece's length follows the
// unit in the service's answer, and once to see how many units the next claim asks for.
TEST_F(SplitTranscriptsTest, ClaimsAskForAboutThirtySecondsInTheServicesUnit) {
    const qint64 id = sentByFriend();
    const ChatLine line = recordingLine(id, QStringLiteral("holiday.mp4"));
    putLines(*chat, "u5", {line});
    struct Case {
        qint64 unit, units;
    };
    // Units are 30 divided by the unit's seconds, rounded up: 30/1 is 30, 30/7 is 4.3 and becomes
    // 5, and for 60 and 45 a single unit is already more than enough.
    for (const Case c : {Case{1, 30}, Case{7, 5}, Case{60, 1}, Case{45, 1}}) {
        service.clearRequests();
        service.injectFault("POST", "/api/messages/:id/transcript/next",
                            ServiceFault::answer(200, Json{{"minute", 1}, {"units", 1}, {"unit", c.unit}, {"of", 4}}).times(2));
        startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
        settle();
        ASSERT_EQ(transcriber.asks.size(), 1u);
        EXPECT_EQ(transcriber.asks[0].length, double(c.unit));
        splits->stop(id);  // ends the loop before its next claim
        settle();
        // Stopping leaves a mark on the message. It is cleared here so that the next asReceiver
        // for the same id may start.
        progress.setStopped(id, false);
        transcriber.releaseAll();
        // Emptied after the answers are released, so no loop is left waiting on an entry that is
        // gone and the next run's ask is again asks[0].
        transcriber.asks.clear();
        settle();
        service.clearFaults();
        service.clearRequests();
        // The next claim asks in the unit the last one gave.
        service.injectFault("POST", "/api/messages/:id/transcript/next",
                            ServiceFault::answer(200, Json{{"minute", 1}, {"units", 1}, {"unit", c.unit}, {"of", 4}}).times(1));
        // The reply reports unit 1 of 4 as written, so the loop has a reason to claim once more;
        // that second claim is the one examined below.
        service.injectFault("PUT", "/api/messages/:id/transcript", ServiceFault::answer(200, Json{{"minutes", {1}}}).times(1));
        startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
        settle();
        transcriber.answer(Cues{part(0, 100, "a")});
        settle();
        const QList<Json> claims = claimsSent(id);
        ASSERT_EQ(claims.size(), 2) << c.unit;
        // A new run begins with 6 units whatever unit an earlier run was given, since 6 units of
        // the usual 5 seconds make the 30 seconds wanted.
        EXPECT_EQ(json::integerOr(claims[0], "units"), 6) << c.unit;
        EXPECT_EQ(json::integerOr(claims[1], "units"), c.units) << c.unit;
        splits->stop(id);
        settle();
        progress.setStopped(id, false);
        transcriber.releaseAll();
        transcriber.asks.clear();
        service.clearFaults();
        settle();
    }
}

// Three messages, three ways out of a battery pause: the battery recovers, the loop is stopped, or
// the waits run out. Each uses a new message so that an earlier stop does not affect it.
TEST_F(SplitTranscriptsTest, ALowBatteryPausesTheLoopUntilItRecoversOrThirtyMinutesHavePassed) {
    int checks = 0;
    bool low = true;
    int told = 0;
    SplitTranscripts::hooks.batteryCheck = [&]() -> QCoro::Task<bool> {
        ++checks;
        // True means there is charge enough to go on, hence the negation.
        co_return !low;
    };
    SplitTranscripts::hooks.onBatteryPause = [&] { ++told; };
    transcriber.seconds.reset();  // neither the service nor the file gives a length

    const qint64 first = sentByFriend();
    const ChatLine line = recordingLine(first, QStringLiteral("holiday.mp4"));
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
    settle();
    ASSERT_TRUE(progress.statusOf(line));
    EXPECT_TRUE(progress.statusOf(line)->batteryPaused);
    EXPECT_EQ(told, 1);
    settle(60s);
    low = false;
    // The check after the first minute still finds a low battery. The one after the second minute
    // passes, and the loop goes straight on to claim and transcribe.
    settle(60s);
    ASSERT_EQ(transcriber.asks.size(), 1u);
    EXPECT_FALSE(progress.statusOf(line)->batteryPaused);
    const QList<Json> claims = claimsSent(first);
    ASSERT_EQ(claims.size(), 1);
    // With no length known from anywhere, the claim still carries a value, 5 seconds, instead of
    // leaving the field out.
    EXPECT_EQ(json::integerOr(claims[0], "seconds"), 5);
    splits->stop(first);
    settle();

    // Stopping during a battery wait ends it at once.
    low = true;
    const qint64 second = sentByFriend();
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), recordingLine(second, QStringLiteral("b.mp4"))));
    settle(10s);
    EXPECT_FALSE(splits->idle());
    splits->stop(second);
    // The clock stands still here, ten seconds into a wait of a minute, so the loop can only have
    // ended because of the stop.
    settle();
    EXPECT_TRUE(splits->idle());
    EXPECT_EQ(told, 1);  // told once in the life of the process

    // Still low after thirty waits of a minute: the loop gives up.
    const qint64 third = sentByFriend();
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), recordingLine(third, QStringLiteral("c.mp4"))));
    settle();
    // The check made on starting is left out of the count, so what remains is one check after each
    // wait: 29 in the loop below and the thirtieth after it.
    checks = 0;
    for (int minute = 0; minute < 29; ++minute) settle(60s);
    EXPECT_FALSE(splits->idle());
    settle(60s);
    EXPECT_TRUE(splits->idle());
    EXPECT_EQ(checks, 30);
    // The battery is looked at before anything is claimed, so a device that gives up has not taken
    // a piece from the others.
    EXPECT_TRUE(claimsSent(third).isEmpty());
}

TEST_F(SplitTranscriptsTest, AgainWaitsForTheRunningLoopThenStartsFromTheFirstPiece) {
    const qint64 id = sentByFriend();
    const ChatLine line = recordingLine(id, QStringLiteral("holiday.mp4"));
    putLines(*chat, "u5", {line});
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
    settle();
    transcriber.answer(Cues{part(0, 1000, "old words")});
    settle();
    // The first piece is stored and the second is claimed and held, so the call to again meets a
    // loop in the middle of its work.
    ASSERT_EQ(transcriber.asks.size(), 2u);
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, QStringLiteral("old words"));

    bool done = false;
    // The coroutine takes parameters instead of captures. The lambda is a temporary that is gone
    // after this statement, and captures would go with it, while parameters live in the
    // coroutine's own frame. The line is copied, and the two references point to objects that
    // outlast the run.
    startTask(QStringLiteral("test"), [](SplitTranscripts& splits, ChatLine line, bool& done) -> QCoro::Task<> {
        co_await splits.again(QStringLiteral("u5"), line);
        done = true;
    }(*splits, chat->conversation("u5")->lines().back(), done));
    settle();
    // The piece being written is abandoned at once; the loop ends and the reset follows.
    EXPECT_TRUE(done);
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/api/messages/%1/transcript/reset").arg(id)).size(), 1);
    ASSERT_EQ(transcriber.asks.size(), 3u);
    // A start of 0 shows that the reset reached the service before the new claim; without it the
    // service would have gone on after the stored piece.
    EXPECT_EQ(transcriber.asks[2].start, 0);
    EXPECT_TRUE(chat->conversation("u5")->lines().back().extras().transcript.isEmpty());
    // Ending the old loop must not leave the message marked as stopped, or the fresh run would
    // count as cancelled.
    EXPECT_FALSE(progress.stopped(id));
}

TEST_F(SplitTranscriptsTest, TheSenderUploadsTheWordsItAlreadyHasWithoutWritingThemAgain) {
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendUserId), QStringLiteral("video"), QStringLiteral("token-7"))).id;
    SplitTranscripts::Chat withWords = engineChat();
    // One cue falls in each piece: 1 s in the first, 31 s in the second and 60 s in the third. The
    // last cue ends at 61.5 s, past the measured 61, and its word must still arrive.
    withWords.readyWords = [](std::shared_ptr<const QByteArray>) -> QCoro::Task<std::optional<QList<TimedWords>>> {
        co_return QList<TimedWords>{part(1000, 2000, "hello"), part(31000, 32000, "again"), part(60000, 61500, "bye")};
    };
    SplitTranscripts sender(progress, captions, withWords);
    startTask(QStringLiteral("test"), sender.asSender(QStringLiteral("u5"), id, std::make_shared<const QByteArray>("sound"),
                                                      QStringLiteral("../../mp4")));
    settle();
    // Ready words take the place of the transcriber altogether, but they are still shared piece by
    // piece, hence three uploads.
    EXPECT_TRUE(transcriber.asks.empty());
    EXPECT_EQ(uploads(id), 3);
    EXPECT_EQ(waitForTask(chat->transcripts().soFar(id)).transcript, QStringLiteral("hello again bye"));
    EXPECT_TRUE(sender.idle());
    EXPECT_TRUE(splitCopies().isEmpty());
}

// The problem has to be noticed before the claim. A claimed piece counts as taken, so a device
// unable to write it would hold it back from the others.
TEST_F(SplitTranscriptsTest, ADeviceWhoseTranscriberHasAProblemClaimsNoPiece) {
    transcriber.problem = QStringLiteral("The English model is not installed.");
    const qint64 id = sentByFriend();
    const ChatLine line = recordingLine(id, QStringLiteral("holiday.mp4"));
    putLines(*chat, "u5", {line});
    startTask(QStringLiteral("test"), splits->asReceiver(QStringLiteral("u5"), line));
    settle(1s);
    EXPECT_TRUE(claimsSent(id).isEmpty());
    EXPECT_TRUE(transcriber.asks.empty());
    EXPECT_EQ(uploads(id), 0);
    EXPECT_TRUE(splits->idle());
    EXPECT_TRUE(splitCopies().isEmpty());
}

TEST_F(SplitTranscriptsTest, TheSendersCopyHasAShortPlainExtensionInThePrivateFolderAndGoesAfterTheRun) {
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendUserId), QStringLiteral("video"), QStringLiteral("token-7"))).id;
    startTask(QStringLiteral("test"), splits->asSender(QStringLiteral("u5"), id, std::make_shared<const QByteArray>("sound"),
                                                       QStringLiteral("m4a/../../xxxxxxxxxxxxxxxxxxxx")));
    settle();
    ASSERT_FALSE(transcriber.asks.empty());
    const QFileInfo copy(transcriber.asks[0].path);
    // Separators and dots are dropped and the rest is cut to eight characters: "m4a" followed by
    // five of the x's. What the caller passes can therefore not lead to another folder, which the
    // path check below confirms.
    EXPECT_EQ(copy.suffix(), QStringLiteral("m4axxxxx"));
    EXPECT_EQ(copy.absolutePath(), QDir(AppFolders::temporary()).absolutePath());
    EXPECT_EQ(splitCopies().size(), 1);
    transcriber.releaseAll();
    settle();
    EXPECT_TRUE(splitCopies().isEmpty());
}

TEST_F(SplitTranscriptsTest, WithoutAPrivateFolderTheRunWritesNoCopyAnywhere) {
    const qint64 id = sentByFriend();
    QTemporaryDir working, home;
    // A file where the home's folders would be: no private folder can be made.
    const QString blocker = QDir(home.path()).filePath(QStringLiteral("home"));
    // A plain file at this path makes creating folders beneath it fail, whatever rights the test
    // runs with.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString startedIn = QDir::currentPath();
    // A copy written to a relative path would land in the current folder, so an empty one is made
    // current and inspected afterwards.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    {
        testing_support::EnvOverride homeOverride("VELTO_HOME", blocker);
        DebugLineCapture lines;
        // Waits for the run itself instead of starting it in the background: without a folder it
        // has to end by its own means, with a debug line and no exception to the caller.
        waitForTask(splits->asReceiver(QStringLiteral("u5"), recordingLine(id, QStringLiteral("holiday.mp4"))));
        settle();
        EXPECT_TRUE(transcriber.asks.empty());
        EXPECT_TRUE(lines.contains(QStringLiteral("split transcript: ")));
    }
    QDir::setCurrent(startedIn);
    // Hidden entries are listed too, so a copy under a dotted name would also be found.
    EXPECT_EQ(QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(splits->idle());
}
