// Video captions and transcript progress on the virtual clock, with the service's transcript
// records played by a scripted fetch that counts its calls.
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_status_words.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using Cues = VideoCaptions::Cues;

// Times are plain milliseconds, so cue(1000, 2000, "three") runs from second one to second two.
TimedWords cue(qint64 startMs, qint64 endMs, const QString& text) {
    return TimedWords(std::chrono::milliseconds(startMs), std::chrono::milliseconds(endMs), text);
}

// No cues at all and an empty list both come out as an empty list. A test that must tell them
// apart compares the answer itself with std::nullopt.
QStringList textsOf(const std::optional<Cues>& cues) {
    QStringList texts;
    if (cues)
        for (const TimedWords& c : *cues) texts.append(c.text());
    return texts;
}

// A line with a video message as its attachment and, unless a transcript is given, no words. The
// sign of serverId matters: the tests use negative ids for lines kept only on this device. The
// time `at` matters to the progress tests, where a line's age decides whether it shows a status.
ChatLine videoNote(qint64 serverId, Timestamp at, const QString& transcript = {}) {
    ChatLine line;
    line.id = QStringLiteral("l") + QString::number(serverId);
    line.serverId = serverId;
    line.at = at;
    line.editExtras().transcript = transcript;
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("video");
    attachment.name = QStringLiteral("video-message-1700000000000-12s.mp4");
    line.attachment = attachment;
    return line;
}

// What the service answers for a message's transcript; counts the asks.
struct ScriptedTranscripts {
    int asks = 0;
    TranscriptState answer;
    bool fail = false;
    auto fetcher() {
        // The lambda reads this object on every ask, so the object must outlive whatever was given
        // the fetcher, and a test can change `answer` or `fail` between asks. The count goes up
        // before the throw, so failed asks are counted too.
        return [this](qint64) -> QCoro::Task<TranscriptState> {
            ++asks;
            if (fail) throw std::runtime_error("no network");
            TranscriptState copy = answer;  // co_return of a member would move it away
            co_return copy;
        };
    }
};

class CaptionsTest : public ::testing::Test {
protected:
    CaptionsTest() : prefs(dir.filePath(QStringLiteral("preferences.json"))) {}

    // The order of the members matters: the preferences file lies in `dir`, and `captions` is
    // built from `prefs` and `service`, so those three have to come first.
    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs;
    ScriptedTranscripts service;
    VideoCaptions captions{prefs, service.fetcher()};
};

// Each cue's share follows from the running count of old words. The cues hold 2, 1 and 3 words, so
// their ends lie at 2/6, 3/6 and 6/6 of the new transcript. Twelve words are therefore cut after
// the 4th, 6th and 12th. Rounding the running ends, not each share, makes the last cue end exactly
// at the last word, so no word is lost or used twice.
TEST(VideoCaptionsRetime, SpreadsTheTranscriptsWordsInProportionKeepingTheTimes) {
    const Cues cues{cue(0, 1000, "one two"), cue(1000, 2000, "three"), cue(2000, 3000, "four five six")};
    struct Case {
        QString transcript;
        QStringList texts;
    };
    const std::vector<Case> cases{
        {"a b c d e f", {"a b", "c", "d e f"}},
        {"a b c", {"a", "b", "c"}},  // 3 × 2/6 = 1, 3 × 3/6 = 1.5 → 2
        {"a", {"a"}},                 // fewer words than cues leaves cues out
        {"   ", {}},
        {"a b c d e f g h i j k l", {"a b c d", "e f", "g h i j k l"}},
    };
    for (const Case& c : cases) {
        const Cues retimed = VideoCaptions::retime(cues, c.transcript);
        EXPECT_EQ(textsOf(retimed), c.texts) << c.transcript.toStdString();
    }
    // The case table compares only texts, so the times are checked here: the middle cue changes
    // from "three" to "c" and still runs from 1000 to 2000 ms.
    const Cues retimed = VideoCaptions::retime(cues, QStringLiteral("a b c d e f"));
    EXPECT_EQ(retimed[1].start(), 1000ms);
    EXPECT_EQ(retimed[1].end(), 2000ms);
}

TEST_F(CaptionsTest, AnEditedTranscriptShowsItsWordsAtTheKeptTimesAndWhitespaceChangesNothing) {
    waitForTask(captions.load());
    // The kept cues hold 2 and 1 of three words. The edited transcript has four, so the first cue
    // ends after 4 × 2/3 = 2.67, rounded to 3 words, and "friend" stays in the second.
    captions.keep(41, QStringLiteral("hello there friend"), {cue(0, 1000, "hello there"), cue(1000, 2000, "friend")});
    const ChatLine edited = videoNote(41, Clock::nowUtc(), QStringLiteral("hi there my friend"));
    EXPECT_EQ(textsOf(captions.of(edited)), QStringList({"hi there my", "friend"}));
    const ChatLine spaced = videoNote(41, Clock::nowUtc(), QStringLiteral(" hello  there\nfriend "));
    EXPECT_EQ(textsOf(captions.of(spaced)), QStringList({"hello there", "friend"}));

    // With the switch off nothing is drawn, but saving still gets the cues.
    waitForTask(captions.setOn(false));
    EXPECT_EQ(captions.of(edited), std::nullopt);
    // The switch is read by `of`, which serves the drawing, while `cuesFor` gives the same retimed
    // cues whether it is on or off.
    EXPECT_EQ(textsOf(waitForTask(captions.cuesFor(edited))), QStringList({"hi there my", "friend"}));
}

TEST_F(CaptionsTest, KeepsAtMost200LinesAndARepeatedKeepWritesNothing) {
    waitForTask(captions.load());
    // The limit is 200, so keeping id 201 pushes out id 1, the one kept first, and leaves 2 to
    // 201.
    for (qint64 id = 1; id <= 201; ++id) captions.keep(id, QStringLiteral("t"), {cue(0, 1000, "t")});
    EXPECT_FALSE(captions.keptOf(1));
    EXPECT_TRUE(captions.keptOf(2));
    EXPECT_TRUE(captions.keptOf(201));

    const QString stored = *prefs.getText(QStringLiteral("velto_chat.video_captions.cues"));
    // With the key taken away, a write would show by bringing it back. The text was read first so
    // that it can be restored for the second instance.
    prefs.remove(QStringLiteral("velto_chat.video_captions.cues"));
    // The times and the words of this cue differ from the kept ones, yet it is ignored: a repeat
    // is judged by the transcript and the number of cues, not by what the cues hold.
    captions.keep(201, QStringLiteral("t"), {cue(5, 9, "other")});  // same transcript, same count
    EXPECT_FALSE(prefs.contains(QStringLiteral("velto_chat.video_captions.cues")));

    // A new instance reads the stored cues back.
    prefs.setText(QStringLiteral("velto_chat.video_captions.cues"), stored);
    VideoCaptions again(prefs, service.fetcher());
    waitForTask(again.load());
    EXPECT_EQ(again.keptOf(201)->transcript, "t");
    // The covered time comes from the end of the last cue, here 1000 ms, so one second.
    EXPECT_EQ(again.keptOf(201)->coveredSeconds, 1);
}

// A draw never waits for the service: it returns what is kept and lets a fetch follow, so the
// clock moves 1 ms before each count is checked. What starts another fetch is a line whose
// transcript differs from the kept one, or a playing video whose last fetch is long enough ago.
TEST_F(CaptionsTest, FetchesOnTheFirstDrawThenOnlyByTheStaleRules) {
    waitForTask(captions.load());
    service.answer.transcript = QStringLiteral("first words");
    service.answer.cues = {Json{{"start", 0}, {"end", 1500}, {"text", "first words"}}};
    ChatLine line = videoNote(41, Clock::nowUtc());
    EXPECT_EQ(captions.of(line), std::nullopt);
    time.advance(1ms);
    EXPECT_EQ(service.asks, 1);
    EXPECT_EQ(textsOf(captions.of(line)), QStringList({"first words"}));

    time.advance(20s);
    captions.of(line);  // no transcript on the line: nothing to catch up with
    line.editExtras().transcript = QStringLiteral("first words");
    captions.of(line);  // the same as kept
    time.advance(1ms);
    EXPECT_EQ(service.asks, 1);
    // The same words, written another way than the kept transcript: asked again.
    line.editExtras().transcript = QStringLiteral("first  words");
    captions.of(line);
    time.advance(1ms);
    EXPECT_EQ(service.asks, 2);

    // Without words on the line the transcript rule cannot ask, which leaves only the rule for a
    // playing video.
    line.editExtras().transcript.clear();
    time.advance(25s);
    captions.of(line, true);  // playing, last fetch 25 s ago
    time.advance(1ms);
    EXPECT_EQ(service.asks, 2);
    // This brings the time since the last fetch to about 31 s. A playing video is thus asked about
    // again somewhere after 25 s and by 31 s.
    time.advance(6s);
    captions.of(line, true);
    time.advance(1ms);
    EXPECT_EQ(service.asks, 3);

    ChatLine local = videoNote(-4, Clock::nowUtc());
    EXPECT_EQ(captions.of(local), std::nullopt);
    time.advance(1ms);
    EXPECT_EQ(service.asks, 3);  // kept only here: never fetched
}

// Adds progress on top of the captions fixture. The two have separate scripted services, so a
// fetch for captions never shows up in the count of progress polls.
class ProgressTest : public CaptionsTest {
protected:
    // Runs after all members are built, so the stored totals are loaded before a test watches or
    // starts a line.
    ProgressTest() { waitForTask(progress.load()); }

    ScriptedTranscripts progressService;
    TranscriptProgress progress{prefs, captions, progressService.fetcher()};
};

// An answer that brings nothing new doubles the wait, from 5 up to 40 seconds, and then it stays
// at 60. An answer with another finished piece starts again from 5.
TEST_F(ProgressTest, PollsAfter5_10_20_40ThenEvery60SecondsAndAChangeBringsBack5) {
    ChatLine line = videoNote(41, Clock::nowUtc());
    progressService.answer.of = 10;
    progressService.answer.minutes = {1};
    progress.watch(line);
    time.advance(1ms);
    EXPECT_EQ(progressService.asks, 1);
    std::vector<int> waits;
    // `second` counts from the last poll, and `last` starts at 1 for the ask already made by the
    // watch. After each poll `second` is set to 0 and the loop's own step makes it 1. The limit of
    // 200 ends the loop if polling stops, so a failure cannot hang the test.
    for (int second = 1, last = 1; second <= 200 && waits.size() < 6; ++second) {
        time.advance(1s);
        if (progressService.asks > last) {
            waits.push_back(second);
            last = progressService.asks;
            second = 0;
        }
    }
    EXPECT_EQ(waits, std::vector<int>({5, 10, 20, 40, 60, 60}));
    progressService.answer.minutes = {1, 2};
    // The poll due at the end of this wait is the one that sees the second piece, so `asked` is
    // read after it and the next ask must come 5 seconds later.
    time.advance(60s);
    const int asked = progressService.asks;
    time.advance(5s);
    EXPECT_EQ(progressService.asks, asked + 1);

    progress.unwatch(41);
    // Twice the longest wait, so a poll that outlived the unwatch would have to show in the count.
    time.advance(120s);
    EXPECT_EQ(progressService.asks, asked + 1);
}

TEST_F(ProgressTest, StatusWordsForTheRoadsOfALine) {
    ChatLine fresh = videoNote(41, Clock::nowUtc());
    // An hour old: with no answer yet, such a line shows no status, while a fresh one is taken to
    // be in the works.
    ChatLine old = videoNote(42, Clock::nowUtc().plusSeconds(-3600));
    progressService.fail = true;  // keeps both waiting for their first answer
    progress.watch(fresh);
    progress.watch(old);
    ASSERT_TRUE(progress.statusOf(fresh));
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(fresh))->words, "Transcribing audio…");
    EXPECT_EQ(progress.statusOf(old), std::nullopt);

    progressService.fail = false;
    // Six pieces of 5 seconds make up a recording of 30 seconds. With pieces 1 and 2 answered, 2 ×
    // 5 gives the "0:10 of 0:30" below and the progress 10/30.
    progress.started(43, 6, 30, 5);
    progress.working(43, 2);
    TranscriptState soFar;
    soFar.minutes = {1, 2};
    soFar.of = 6;
    soFar.transcript = QStringLiteral("so far");
    progress.answered(43, soFar);
    const ChatLine working = videoNote(43, Clock::nowUtc());
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(working))->words, "Transcribing 0:10 of 0:30…");
    EXPECT_DOUBLE_EQ(*transcriptStatusLine(*progress.statusOf(working))->progress, 10.0 / 30.0);
    EXPECT_EQ(progress.statusOf(working)->transcript, "so far");

    // A pause or a stop changes only the words in front of and behind the count; lifting it leaves
    // the finished pieces as they were.
    progress.batteryPaused(43, true);
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(working))->words,
              "Transcribing paused at 0:10 of 0:30 · battery below 10%");
    progress.batteryPaused(43, false);
    progress.setStopped(43, true);
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(working))->words, "Transcribing stopped at 0:10 of 0:30");
    progress.setStopped(43, false);

    // Nothing moved for over ten minutes and nothing is worked here: not going any more.
    progress.working(43, std::nullopt);
    time.advance(601s);
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(working))->words, "Transcribed 0:10 of 0:30");
}

// Once all pieces are answered the stop mark no longer shows. The status then follows the
// captions: it stays until the kept ones belong to the finished transcript.
TEST_F(ProgressTest, ADoneLineShowsNoStoppedStatusAndAFinishedVideoNoteWaitsForItsCaptions) {
    progress.started(44, 2, 10, 5);
    progress.setStopped(44, true);
    TranscriptState soFar;
    soFar.minutes = {1, 2};
    soFar.of = 2;
    soFar.transcript = QStringLiteral("all the words");
    soFar.cues = {Json{{"start", 0}, {"end", 4000}, {"text", "all the"}}};
    progress.answered(44, soFar);
    // The kept captions were made from an earlier transcript.
    captions.keep(44, QStringLiteral("all the"), {cue(0, 4000, "all the"), cue(4000, 6000, "x")});
    const ChatLine note = videoNote(44, Clock::nowUtc());
    ASSERT_TRUE(progress.statusOf(note));
    EXPECT_FALSE(progress.statusOf(note)->stopped);
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(note))->words, "Adding captions 0:06 of 0:10…");
    time.advance(601s);
    EXPECT_EQ(transcriptStatusLine(*progress.statusOf(note))->words, "Captions to 0:06 of 0:10");

    // Captions for the finished transcript end the wait although their last cue stops at 9 of the
    // 10 seconds: the match of the transcript decides, not full cover of the recording.
    captions.keep(44, QStringLiteral("all the words"), {cue(0, 4000, "all the"), cue(4000, 9000, "words")});
    EXPECT_EQ(progress.statusOf(note), std::nullopt);
    EXPECT_TRUE(progress.doneHere(44));
}

TEST_F(ProgressTest, RemembersTotalsAcrossRunsDropsThe301stOldestAndAClearResetsThem) {
    for (qint64 id = 1; id <= 301; ++id) progress.started(id, 4, std::nullopt, 5);
    Json stored = *json::parse(prefs.getText(QStringLiteral("velto_chat.transcript_progress"))->toUtf8());
    EXPECT_FALSE(stored.contains("1"));
    EXPECT_TRUE(stored.contains("301"));
    stored["7"] = Json{{"t", 3}, {"d", true}};  // written without a unit
    // Has to be stored before the second instance loads, since that is when it takes over what
    // earlier runs wrote.
    prefs.setText(QStringLiteral("velto_chat.transcript_progress"), QString::fromUtf8(json::dump(stored)));

    TranscriptProgress again(prefs, captions, progressService.fetcher());
    waitForTask(again.load());
    EXPECT_TRUE(again.doneHere(7));
    ChatLine seven = videoNote(7, Clock::nowUtc());
    again.watch(seven);
    time.advance(1ms);
    EXPECT_EQ(progressService.asks, 0);  // done: never asked
    // The clear undoes the finished mark and wakes the watch set above, which had stayed silent.
    // The line then counts 60 seconds to a unit.
    again.cleared(7);
    EXPECT_FALSE(again.doneHere(7));
    EXPECT_EQ(again.statusOf(seven)->unitSeconds, 60);
    time.advance(1ms);
    EXPECT_EQ(progressService.asks, 1);  // asked at once after the clear

    // Stopping 5 a second time moves it to the end of the list and adds no second entry.
    again.setStopped(5, true);
    again.setStopped(6, true);
    again.setStopped(5, true);
    EXPECT_EQ(prefs.getTextList(QStringLiteral("velto_chat.transcript_stopped")), QStringList({"6", "5"}));
}

TEST(TranscriptStatusWords, TimesAndTheLinesWithoutATotal) {
    // Minutes are padded only when hours stand before them: 3725 is 1 hour, 2 minutes and 5
    // seconds, while 605 is 10 minutes and 5 seconds.
    EXPECT_EQ(statusTime(5), "0:05");
    EXPECT_EQ(statusTime(605), "10:05");
    EXPECT_EQ(statusTime(3725), "1:02:05");
    TranscriptStatus status;
    status.going = true;
    // Three units of 5 seconds give "0:15". With no total there is nothing to divide by, so the
    // progress stays empty.
    status.doneCount = 3;
    status.unitSeconds = 5;
    EXPECT_EQ(transcriptStatusLine(status)->words, "Transcribing 0:15 so far…");
    EXPECT_EQ(transcriptStatusLine(status)->progress, std::nullopt);
    status.going = false;
    EXPECT_EQ(transcriptStatusLine(status), std::nullopt);  // transcribed, but of what is unknown
    status.stopped = true;
    // With nothing finished the time is left out, so the words do not read "at 0:00".
    status.doneCount = 0;
    EXPECT_EQ(transcriptStatusLine(status)->words, "Transcribing stopped");
}

}  // namespace
}  // namespace velto
