// Transcripts written on this device, with a fake transcriber whose answers the tests hold back
// and release, and a fake chat that records the transcripts set.
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/test/transcripts/held_transcriber.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using Cues = LocalTranscripts::Cues;
using testing::HeldTranscriber;
using testing::part;

// A line of one's own with a recording attached. Kind and name are both given because the tests
// use them to tell recordings that get words from other files, such as a PDF.
ChatLine recording(const QString& id, qint64 serverId, const QString& name, const QString& kind = QStringLiteral("video")) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    line.fromMe = true;
    ChatAttachment attachment;
    attachment.kind = kind;
    attachment.name = name;
    line.attachment = attachment;
    return line;
}

// A line of one's own with audio instead of an attachment; its length in seconds comes with the
// line.
ChatLine voiceNote(const QString& id, qint64 serverId, qint64 seconds) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    line.fromMe = true;
    ChatAudio audio;
    audio.seconds = seconds;
    line.audio = audio;
    return line;
}

class LocalTranscriptsTest : public ::testing::Test {
protected:
    LocalTranscriptsTest() : prefs(dir.filePath(QStringLiteral("preferences.json"))) {}
    // Runs still waiting end while everything they touch is still here.
    ~LocalTranscriptsTest() override { transcriber.releaseAll(); }

    // The lines' files the test gives, and the transcripts set and reset, kept in order.
    struct Chat final : LocalTranscripts::Chat {
        explicit Chat(LocalTranscriptsTest& test) : test(test) {}
        // A line whose id is not in `files` gets an empty path, which is how a test makes a
        // recording unavailable.
        QCoro::Task<QString> file(ChatLine line, bool) override {
            const QString path = test.files.value(line.id);
            co_return path;
        }
        QCoro::Task<> setTranscript(QString key, qint64 serverId, QString text) override {
            test.set.push_back({key, serverId, text});
            co_return;
        }
        QCoro::Task<> resetTranscript(QString, qint64 serverId) override {
            test.resets.push_back(serverId);
            co_return;
        }
        LocalTranscriptsTest& test;
    } testChat{*this};
    LocalTranscripts::Chat& chat() { return testChat; }

    // Not a coroutine, so it throws at the call itself. These tests are about words made on the
    // device and need no answer from the service.
    static QCoro::Task<TranscriptState> noService(qint64) { throw std::runtime_error("not asked here"); }

    struct Set {
        QString key;
        qint64 serverId;
        QString text;
    };

    // The order is part of the setup: `captions` goes into `progress`, and both go into
    // `transcripts`. The transcriber stands before `transcripts`, so its hooks are in place first
    // and are still there when `transcripts` is destroyed.
    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs;
    VideoCaptions captions{prefs, noService};
    TranscriptProgress progress{prefs, captions, noService};
    HeldTranscriber transcriber;
    QHash<QString, QString> files{{"note", "/media/note.mp4"}, {"call", "/media/call.m4a"}, {"short", "/media/short.m4a"}};
    std::vector<Set> set;
    std::vector<qint64> resets;
    LocalTranscripts transcripts{progress, captions, chat()};
    int changes = 0;
    QMetaObject::Connection counting = QObject::connect(&transcripts, &Listenable::changed, [this] { ++changes; });
};

// Each line misses one condition for being transcribed whole on this device: an id of its own
// here, no words yet, a length that does not split or a kind of file with speech.
TEST_F(LocalTranscriptsTest, LinesThatAreNotKeptHereOrNeedNoWordsAreLeftAlone) {
    ScopedRestore localTranscriptsHooks(LocalTranscripts::hooks);
    ChatLine withWords = recording("note", -3, "video-message-1-12s.mp4");
    withWords.editExtras().transcript = QStringLiteral("said already");
    const std::vector<ChatLine> lines{
        recording("note", 41, "video-message-1-12s.mp4"),  // on the service: shared pieces
        withWords,
        voiceNote("short", -4, 60),  // a minute does not split
        recording("doc", -5, "report.pdf", QStringLiteral("file")),
    };
    for (const ChatLine& line : lines) {
        transcripts.consider(QStringLiteral("here"), line);
        EXPECT_FALSE(transcripts.writing(line)) << line.id.toStdString();
    }
    // The same line gets its words in the next test, so here only the missing range hook can hold
    // it back.
    ScopedRestore withoutRanges(LocalTranscripts::hooks, [](auto& hooks) { hooks.transcribeRange = {}; });
    transcripts.consider(QStringLiteral("here"), recording("note", -3, "video-message-1-12s.mp4"));
    EXPECT_TRUE(transcriber.asks.empty());
}

TEST_F(LocalTranscriptsTest, AVideoNoteKeptHereGetsItsWordsAndCaptionsInOneGo) {
    const ChatLine line = recording("note", -3, "video-message-1-12s.mp4");
    transcripts.consider(QStringLiteral("here"), line);
    ASSERT_EQ(transcriber.asks.size(), 1u);
    EXPECT_EQ(transcriber.asks[0].path, QStringLiteral("/media/note.mp4"));
    // The recording is 12.2 seconds long, and rounding down would leave its last moments out.
    EXPECT_EQ(transcriber.asks[0].length, 13);  // the length's ceiling
    EXPECT_TRUE(transcripts.writing(line));
    EXPECT_FALSE(transcripts.stoppedHere(line));
    EXPECT_EQ(changes, 0);  // told only once the drawing that asked is done
    Deferred::drain();
    EXPECT_EQ(changes, 1);

    // The line is already being written, so considering it again, as each redraw may, starts no
    // second run.
    transcripts.consider(QStringLiteral("here"), line);
    EXPECT_EQ(transcriber.asks.size(), 1u);
    // The pieces are trimmed, the empty one is dropped and the rest are joined by one space, which
    // gives "hello there".
    transcriber.answer(Cues{part(0, 1500, " hello "), part(1500, 2600, ""), part(2600, 4000, "there  ")});

    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].key, QStringLiteral("here"));
    EXPECT_EQ(set[0].serverId, -3);
    EXPECT_EQ(set[0].text, QStringLiteral("hello there"));
    const auto kept = captions.keptOf(-3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->transcript, QStringLiteral("hello there"));
    // The last cue ends at 4000 ms.
    EXPECT_EQ(kept->coveredSeconds, 4);
    EXPECT_FALSE(transcripts.writing(line));
    EXPECT_EQ(changes, 2);
}

// Lengths are rounded up and then held between 1 and 11000 seconds: 0.2 becomes 1, 11999.5 becomes
// 12000 and is cut to 11000, and 60.0 stays 60. A length that cannot be read counts as 3 × 3600 =
// 10800.
TEST_F(LocalTranscriptsTest, LengthsAreClampedAndAnUnreadableOneCountsAsThreeHours) {
    const std::vector<std::pair<std::optional<double>, double>> cases{
        {0.2, 1}, {11999.5, 11000}, {std::nullopt, 10800}, {60.0, 60}};
    int n = 0;
    for (const auto& [seconds, length] : cases) {
        transcriber.seconds = seconds;
        const QString id = QStringLiteral("call%1").arg(n++);
        files.insert(id, QStringLiteral("/media/") + id);
        // Each round uses a new id and file, so every one is a new line. The earlier runs are
        // still unanswered at this point, which shows that a waiting run does not hold up other
        // lines.
        transcripts.consider(QStringLiteral("here"), recording(id, -10 - n, "call-recording-1.m4a", QStringLiteral("audio")));
        ASSERT_EQ(transcriber.asks.size(), size_t(n));
        EXPECT_EQ(transcriber.asks.back().length, length) << n;
    }
}

TEST_F(LocalTranscriptsTest, NoWordsIsTriedAgainWhileACancelStopsItForGood) {
    const ChatLine line = recording("call", -7, "call-recording-1.m4a", QStringLiteral("audio"));
    transcripts.consider(QStringLiteral("here"), line);
    // An answer without words ends the run and leaves no mark, so the next consider asks again.
    transcriber.answer(std::nullopt);
    EXPECT_FALSE(transcripts.writing(line));
    EXPECT_TRUE(set.empty());

    transcripts.consider(QStringLiteral("here"), line);
    ASSERT_EQ(transcriber.asks.size(), 2u);
    transcripts.cancel(line);
    EXPECT_FALSE(transcripts.writing(line));
    EXPECT_TRUE(progress.stopped(-7));
    EXPECT_FALSE(transcripts.stoppedHere(line));  // a split line shows its stop in its progress line
    // The cancelled run still gets its answer, but the words must be thrown away, or they would
    // appear on a line the user has stopped.
    transcriber.answer(Cues{part(0, 1000, "late words")});
    EXPECT_TRUE(set.empty());

    // The stop mark in the progress outlasts the run, so considering the line does not start it
    // again.
    transcripts.consider(QStringLiteral("here"), line);
    EXPECT_EQ(transcriber.asks.size(), 2u);
}

TEST_F(LocalTranscriptsTest, TranscribingAgainShowsItsPercentAndReplacesTheWords) {
    ChatLine line = voiceNote("short", 52, 20);
    line.editExtras().transcript = QStringLiteral("old words");
    progress.setStopped(52, true);
    // The task is held in a variable and not waited for: the run stays suspended until the test
    // answers, so waiting here would never end.
    auto again = transcripts.writeAgain(QStringLiteral("u7"), line);
    // Asking again lifts an earlier stop at once, before any words arrive.
    EXPECT_FALSE(progress.stopped(52));
    ASSERT_EQ(transcriber.asks.size(), 1u);
    EXPECT_TRUE(transcriber.asks[0].fresh);
    EXPECT_TRUE(transcripts.rewriting(line));
    EXPECT_EQ(transcripts.percent(line), 0);
    // Plays the transcriber's own report; the percentage is 0 until the first one comes.
    transcriber.asks[0].progress(40);
    EXPECT_EQ(transcripts.percent(line), 40);

    auto twice = transcripts.writeAgain(QStringLiteral("u7"), line);  // one run at a time
    EXPECT_EQ(transcriber.asks.size(), 1u);
    transcriber.answer(Cues{part(0, 900, "new"), part(900, 2000, "words")});
    EXPECT_FALSE(transcripts.rewriting(line));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].serverId, 52);
    EXPECT_EQ(set[0].text, QStringLiteral("new words"));
    EXPECT_FALSE(transcripts.failed(line));
}

// Both failures come before the transcriber is asked: first it gives a reason why it cannot run,
// then it is ready but the line has no file. Either way the line is marked failed and its
// transcript is left alone.
TEST_F(LocalTranscriptsTest, TranscribingAgainFailsWithTheTranscribersReason) {
    const ChatLine line = voiceNote("short", 52, 20);
    DebugLineCapture debug;
    transcriber.problem = QStringLiteral("Download the base model first.");
    waitForTask(transcripts.writeAgain(QStringLiteral("u7"), line));
    EXPECT_TRUE(transcripts.failed(line));
    EXPECT_TRUE(debug.contains(QStringLiteral("transcriber: Download the base model first.")));

    transcriber.problem.reset();
    files.remove("short");
    waitForTask(transcripts.writeAgain(QStringLiteral("u7"), line));
    EXPECT_TRUE(transcripts.failed(line));
    EXPECT_TRUE(transcriber.asks.empty());
    EXPECT_TRUE(set.empty());
}

TEST_F(LocalTranscriptsTest, ACancelledRewriteSetsNothingAndShowsStopped) {
    const ChatLine line = voiceNote("short", 52, 20);
    auto again = transcripts.writeAgain(QStringLiteral("u7"), line);
    EXPECT_FALSE(transcripts.stoppedHere(line));
    // The cancel takes effect at once, while the transcriber is still busy. Its late answer then
    // sets no words, and the line shows as stopped, not as failed.
    transcripts.cancel(line);
    EXPECT_FALSE(transcripts.rewriting(line));
    EXPECT_TRUE(transcripts.stoppedHere(line));
    transcriber.answer(Cues{part(0, 1000, "too late")});
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(transcripts.failed(line));

    // Transcribe carries on from the stopped mark.
    auto carryOn = transcripts.writeAgain(QStringLiteral("u7"), line);
    EXPECT_FALSE(transcripts.stoppedHere(line));
    EXPECT_TRUE(transcripts.rewriting(line));
}

TEST_F(LocalTranscriptsTest, TranscribingAgainALineKeptHereStartsOverFromAnEmptyTranscript) {
    ChatLine line = recording("note", -3, "video-message-1-12s.mp4");
    transcripts.consider(QStringLiteral("here"), line);
    transcriber.answer(Cues{part(0, 1000, "first try")});
    line.editExtras().transcript = QStringLiteral("first try");

    // This can be waited for although the transcriber holds its answer: for a line kept here the
    // call returns once the new run has started.
    waitForTask(transcripts.writeAgain(QStringLiteral("here"), line));
    EXPECT_EQ(resets, std::vector<qint64>{-3});
    ASSERT_EQ(transcriber.asks.size(), 2u);
    EXPECT_FALSE(transcriber.asks[1].fresh);  // the whole-recording run of a line kept here
    // The fake chat only records the reset, so the test takes the old words off the line itself
    // before asking whether it is being written.
    line.editExtras().transcript.clear();
    EXPECT_TRUE(transcripts.writing(line));
}

TEST_F(LocalTranscriptsTest, CancellingASendersWordsDropsThem) {
    const ChatLine line = voiceNote("short", 52, 20);
    // Marks words that are being made elsewhere for this message, with no run of the transcriber.
    // A cancel therefore has no run to end and leaves a mark that `dropped` reports, for this id
    // and not for 53.
    transcripts.noteWriting(52, true);
    EXPECT_TRUE(transcripts.writing(line));
    transcripts.cancel(line);
    EXPECT_TRUE(transcripts.dropped(52));
    EXPECT_FALSE(transcripts.writing(line));
    EXPECT_FALSE(transcripts.dropped(53));
}

}  // namespace
}  // namespace velto
