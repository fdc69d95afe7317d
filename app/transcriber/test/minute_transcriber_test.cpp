/*
 * Drives the minute transcriber through real ffmpeg cuts while a scripted runner stands in for
 * Whisper, so the audio is real and the answers are fixed. A test sets the script's answer, asks
 * for a piece by start and length, and compares the cues, which come back in the recording's time
 * and not the piece's. The ffmpeg argument lists land in a log and the readable requests in the
 * script, which shows how far a call got. The slot for a first transcriber is static and so shared
 * between tests; the setup restores it at the end of each.
 */
#include "transcriber_test_support.h"

#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/minute_transcriber.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

struct MinuteSetup : WhisperSetup {
    using WhisperSetup::WhisperSetup;
    // Declared ahead of `minute`, whose ffmpeg function keeps a pointer to this log: members are
    // built in order and destroyed in reverse, so the log outlives its user.
    ProgramLog log;
    MinuteTranscriber minute{whisper, log.runner()};
    FirstTranscriberReset resetSlot;
};

// The plain text stays empty, so words in the resulting cues can only come from the segments.
std::optional<WhisperResult> segments(std::vector<WhisperSegment> segments) {
    return WhisperResult{QString(), std::move(segments)};
}

}  // namespace

TEST(MinuteTranscriber, PieceIsCutTo16kMonoAndItsCuesPlacedInTheRecording) {
    MinuteSetup setup;
    const QString recording = setup.path(QStringLiteral("call.wav"));
    ASSERT_TRUE(makeTone(recording, 90, 22050, 2));
    // Times here count from the start of the piece, which is 60 s into the recording and 30 s
    // long. The start at -500 ms is held at 0 and becomes 60 s; the end at 40 s is held at 30 s
    // and becomes 90 s; the end at 8 s, before its start at 10 s, is raised to it, giving 70 s to
    // 70 s. The cue that is only a mark is dropped.
    setup.script->answer = [](const WhisperRequest&, const WavFacts&) {
        return segments({{milliseconds(-500), seconds(2), QStringLiteral(" [x] first  ")},
                         {seconds(5), seconds(40), QStringLiteral("past the end")},
                         {seconds(10), seconds(8), QStringLiteral("ends before it starts")},
                         {seconds(12), seconds(13), QStringLiteral("[MUSIC]")}});
    };

    const auto cues = waitForTask(setup.minute.transcribePiece(recording, seconds(60), seconds(30)));

    ASSERT_EQ(setup.log.runs.size(), 1u);
    const QStringList& cut = setup.log.runs[0];
    ASSERT_EQ(cut.size(), 13);
    // The thirteenth argument is the output path, checked by its two ends below because the middle
    // of its name is not fixed here. Its last number is the start in milliseconds: 60 s gives
    // 60000.
    EXPECT_EQ(cut.mid(0, 12), (QStringList{"-y", "-ss", "60.000", "-t", "30.000", "-i", recording, "-vn", "-ac", "1",
                                           "-ar", "16000"}));
    EXPECT_TRUE(QFileInfo(cut[12]).fileName().startsWith(QStringLiteral("piece_")));
    EXPECT_TRUE(cut[12].endsWith(QStringLiteral("_60000.wav")));
    // The runner notes only 16 kHz mono 16-bit files, so an entry here means the 22050 Hz stereo
    // recording was really converted.
    ASSERT_EQ(setup.script->wavs.size(), 1u);
    EXPECT_NEAR(setup.script->wavs[0].seconds(), 30.0, 0.01);
    ASSERT_TRUE(cues.has_value());
    const std::vector<TimedWords> expected = {
        {seconds(60), seconds(62), QStringLiteral("first")},
        {seconds(65), seconds(90), QStringLiteral("past the end")},
        {seconds(70), seconds(70), QStringLiteral("ends before it starts")},
    };
    EXPECT_EQ(*cues, expected);
    EXPECT_TRUE(leftPieceFiles().isEmpty());
}

TEST(MinuteTranscriber, WithoutTimedWordsThePlainTextCoversThePiece) {
    MinuteSetup setup;
    const QString recording = setup.path(QStringLiteral("note.wav"));
    ASSERT_TRUE(makeTone(recording, 12));
    QString plain = QStringLiteral("just  words");
    setup.script->answer = [&plain](const WhisperRequest& request, const WavFacts&) {
        // A timed request gets no result, which makes the transcriber ask again for plain text.
        return request.timed ? std::optional<WhisperResult>() : std::optional(WhisperResult{plain, {}});
    };
    const auto cues = waitForTask(setup.minute.transcribePiece(recording, seconds(2), seconds(10)));
    ASSERT_TRUE(cues.has_value());
    EXPECT_EQ(*cues, (std::vector<TimedWords>{{seconds(2), seconds(12), QStringLiteral("just words")}}));

    // Only marks: the piece is done and held no words.
    plain = QStringLiteral("[BLANK_AUDIO]");
    // An empty list is not the same answer as none, which stands for a piece that could not be
    // transcribed.
    EXPECT_EQ(waitForTask(setup.minute.transcribePiece(recording, seconds(2), seconds(10))), std::optional(std::vector<TimedWords>()));
    EXPECT_TRUE(leftPieceFiles().isEmpty());
}

TEST(MinuteTranscriber, FirstTranscriberGoesBeforeWhisperAndItsFailureFallsBack) {
    MinuteSetup setup;
    const QString recording = setup.path(QStringLiteral("note.wav"));
    ASSERT_TRUE(makeTone(recording, 5));
    bool fail = false;
    QString handedPath;
    MinuteTranscriber::hooks.firstTranscriber = [&](QString wavPath, milliseconds length) -> QCoro::Task<std::optional<std::vector<TimedWords>>> {
        handedPath = wavPath;
        if (fail) throw std::runtime_error("no device engine today");
        // The end is 5 s into a 4 s piece, so it is held at 4 s; with the piece starting at 1 s
        // the cue runs from 1.1 s to 5 s.
        co_return std::vector<TimedWords>{{milliseconds(100), length + seconds(1), QStringLiteral("from the device")}};
    };
    auto cues = waitForTask(setup.minute.transcribePiece(recording, seconds(1), seconds(4)));
    EXPECT_EQ(cues, std::optional(std::vector<TimedWords>{{milliseconds(1100), seconds(5), QStringLiteral("from the device")}}));
    EXPECT_TRUE(handedPath.endsWith(QStringLiteral("_1000.wav")));
    EXPECT_TRUE(setup.script->requests.empty());

    // The function in the slot holds `fail` by reference, so the same one now throws.
    fail = true;
    setup.script->answer = [](const WhisperRequest&, const WavFacts&) {
        return segments({{milliseconds(0), seconds(1), QStringLiteral("from whisper")}});
    };
    DebugLineCapture lines;
    cues = waitForTask(setup.minute.transcribePiece(recording, seconds(1), seconds(4)));
    EXPECT_TRUE(lines.contains(QStringLiteral("first transcriber at 1.000 s: no device engine today")));
    EXPECT_EQ(cues, std::optional(std::vector<TimedWords>{{seconds(1), seconds(2), QStringLiteral("from whisper")}}));
    EXPECT_TRUE(leftPieceFiles().isEmpty());
}

TEST(MinuteTranscriber, NothingRunsWithoutFfmpegOrAModel) {
    MinuteSetup setup(false);
    EXPECT_EQ(waitForTask(setup.minute.transcribePiece(setup.path("x.wav"), seconds(0), seconds(30))), std::nullopt);
    // An empty log shows that the missing model is noticed before any cut is tried.
    EXPECT_TRUE(setup.log.runs.empty());
}

TEST(MinuteTranscriber, RecordingThatCannotBeCutAnswersNone) {
    for (const QByteArray& bytes : {QByteArrayLiteral("no sound in here"), QByteArray()}) {
        MinuteSetup setup;
        const QString recording = setup.path(QStringLiteral("broken.wav"));
        writeFile(recording, bytes);
        EXPECT_EQ(waitForTask(setup.minute.transcribePiece(recording, seconds(0), seconds(30))), std::nullopt);
        EXPECT_TRUE(setup.script->requests.empty());
        EXPECT_TRUE(leftPieceFiles().isEmpty());
    }
}

TEST(MinuteTranscriber, SecondsOfReadsFfmpegsDuration) {
    MinuteSetup setup;
    const QString sound = setup.path(QStringLiteral("sound.wav"));
    // Longer than a minute, so the minutes must be counted too: 1 × 60 + 5.5 = 65.5.
    ASSERT_TRUE(makeTone(sound, 65.5, 16000, 1));
    const QString text = setup.path(QStringLiteral("text.wav"));
    writeFile(text, "not a sound");
    const QString empty = setup.path(QStringLiteral("empty.wav"));
    writeFile(empty, {});
    EXPECT_EQ(waitForTask(setup.minute.secondsOf(sound)), std::optional(65.5));
    // FFmpeg's log names the file and the tags before the real length: neither is read.
    const QString named = setup.path(QStringLiteral("Duration: 01:00:00.00, start.wav"));
    ASSERT_TRUE(makeTone(named, 2, 16000, 1));
    const QString tagged = setup.path(QStringLiteral("tagged.m4a"));
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=16000:duration=3", "-c:a", "aac", "-metadata",
                           "title=Duration: 09:59:59.00, start: 0", tagged}));
    EXPECT_NEAR(waitForTask(setup.minute.secondsOf(named)).value_or(0), 2.0, 0.01);
    // AAC is coded in whole frames with padding, hence the wider tolerance than for the WAV.
    EXPECT_NEAR(waitForTask(setup.minute.secondsOf(tagged)).value_or(0), 3.0, 0.1);
    for (const QString& path : {text, empty, setup.path(QStringLiteral("missing.wav"))})
        EXPECT_EQ(waitForTask(setup.minute.secondsOf(path)), std::nullopt) << path.toStdString();
}

TEST(MinuteTranscriber, EncodeM4aAnswersWhetherTheFileWasWritten) {
    MinuteSetup setup;
    const QString sound = setup.path(QStringLiteral("note.wav"));
    ASSERT_TRUE(makeTone(sound, 1));
    const QString m4a = setup.path(QStringLiteral("note.m4a"));
    EXPECT_TRUE(waitForTask(setup.minute.encodeM4a(sound, m4a, 64000)));
    EXPECT_GT(QFileInfo(m4a).size(), 0);
    EXPECT_EQ(setup.log.runs.back(), (QStringList{"-y", "-i", sound, "-c:a", "aac", "-b:a", "64000", m4a}));
    // ffmpeg does not create missing folders, so the output cannot be opened and the run fails.
    EXPECT_FALSE(waitForTask(setup.minute.encodeM4a(sound, setup.path(QStringLiteral("no/such/folder/x.m4a")), 64000)));
}

TEST(MinuteTranscriber, TextOfJoinsTheCues) {
    // The space after "two" is there to show that the joined text has no trailing blank.
    EXPECT_EQ(MinuteTranscriber::textOf({{seconds(0), seconds(1), QStringLiteral("one")},
                                         {seconds(1), seconds(2), QStringLiteral("two ")}}),
              QStringLiteral("one two"));
    EXPECT_EQ(MinuteTranscriber::textOf({}), QString());
}
