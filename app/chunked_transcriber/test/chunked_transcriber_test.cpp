/*
 * Runs the chunked transcriber on tones made by FFmpeg, with a scripted Whisper in place of the
 * real one. The setup logs FFmpeg's runs, and the tests read the cuts back from that log to see
 * which pieces were made, skipped or repeated. The scripted answers also look at the latest cut to
 * know which piece they are for. Results are then compared with the progress reports, the journal
 * and the sound files left behind. The last test puts a device engine before Whisper.
 */
#include "app/transcriber/test/transcriber_test_support.h"

#include "chunked_transcriber/src/chunked_transcriber.h"
#include "chunked_transcriber/src/transcript_journal.h"
#include "device_transcriber/src/device_transcriber.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/transcription_error.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Expected when a piece fails after the recording's length was read; a recording that cannot be
// read at all has another message. Tests compare the full text.
const QString stopped =
    QStringLiteral("The transcriber stopped. What it wrote down is kept: it goes on from there next time.");

struct ChunkedSetup : WhisperSetup {
    using WhisperSetup::WhisperSetup;
    // Members are built in the order they are declared: the log must stand before the transcriber
    // that takes its runner, and both transcribers and the channels before what is built from
    // them.
    ProgramLog log;
    MinuteTranscriber minute{whisper, log.runner()};
    PlatformChannels channels;
    DeviceTranscriber device{channels, false};
    ChunkedTranscriber chunked{seconds(30), settings, whisper, minute, device};
    FirstTranscriberReset resetSlot;
    std::vector<int> progress;
    std::vector<std::size_t> cuesAfterPiece;

    // The callbacks hold this setup's address, so the options must not outlive it. Both lists grow
    // across runs, as nothing here empties them.
    ChunkedTranscriber::RangeOptions watched(bool fresh = false) {
        ChunkedTranscriber::RangeOptions options;
        options.fresh = fresh;
        options.onProgress = [this](int percent) { progress.push_back(percent); };
        options.onPiece = [this](const std::vector<TimedWords>& cues) { cuesAfterPiece.push_back(cues.size()); };
        return options;
    }

    // Where each cut began and how long it was, in FFmpeg's words, in order.
    std::vector<std::pair<QString, QString>> cuts() const {
        std::vector<std::pair<QString, QString>> cuts;
        // A cut is known by "-ss" as its second argument; its start is then argument 2 and its
        // length argument 4. value(1) answers an empty string for a shorter run, where run[1]
        // would be out of range.
        for (const QStringList& run : log.runs)
            if (run.value(1) == QStringLiteral("-ss")) cuts.emplace_back(run[2], run[4]);
        return cuts;
    }

    // The start of the piece being written down, from the cut that made it.
    QString pieceStart() const {
        // This holds only while a piece is transcribed before the next one is cut.
        const auto made = cuts();
        return made.empty() ? QString() : made.back().first;
    }

    // Sound files the run may have left: cut pieces and the runner's copies of them.
    static QStringList leftWavs() {
        const QDir scratch(AppFolders::temporary());
        return scratch.entryList({QStringLiteral("*.wav")}, QDir::Files) +
               QDir(scratch.filePath(QStringLiteral("camera"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }
};

// Every piece says "words" over its first second.
void answerWords(ChunkedSetup& setup, QString failingAt = {}) {
    // Captures the setup by reference, so the script must not be called after the setup is gone.
    // Calling this again replaces the earlier answer, which is how a test mends a failing piece.
    setup.script->answer = [&setup, failingAt](const WhisperRequest&, const WavFacts&) {
        // Without any cut, pieceStart() is empty and equals the default failingAt, so a run on the
        // whole file gets no answer from this script.
        if (setup.pieceStart() == failingAt) return std::optional<WhisperResult>();
        return std::optional(WhisperResult{QString(), {{seconds(0), seconds(1), QStringLiteral("words")}}});
    };
}

using Cut = std::pair<QString, QString>;

}  // namespace

TEST(ChunkedTranscriber, SixtyFiveSecondsGoInThreePiecesWithProgress) {
    ChunkedSetup setup;
    const QString recording = setup.path(QStringLiteral("call.wav"));
    ASSERT_TRUE(makeTone(recording, 65, 16000, 1));
    answerWords(setup);

    // The range asks for 600 s of a 65 s recording, so the expected pieces also show that its end
    // is brought back to the recording's end.
    const auto cues = waitForTask(setup.chunked.transcribeRange(recording, seconds(0), seconds(600), setup.watched()));

    EXPECT_EQ(setup.cuts(), (std::vector<Cut>{{"0.000", "30.000"}, {"30.000", "30.000"}, {"60.000", "5.000"}}));
    // The cuts show what FFmpeg was asked for; these are the sounds that reached Whisper.
    ASSERT_EQ(setup.script->wavs.size(), 3u);
    EXPECT_NEAR(setup.script->wavs[0].seconds(), 30.0, 0.01);
    EXPECT_NEAR(setup.script->wavs[1].seconds(), 30.0, 0.01);
    EXPECT_NEAR(setup.script->wavs[2].seconds(), 5.0, 0.01);
    // Progress counts pieces, not seconds: one of three gives 33 and two give 66.7, rounded to 67.
    // By seconds the first report would be 30 of 65, or 46.
    EXPECT_EQ(setup.progress, (std::vector<int>{33, 67, 100}));
    // onPiece gets all the cues so far, not just those of the new piece.
    EXPECT_EQ(setup.cuesAfterPiece, (std::vector<std::size_t>{1, 2, 3}));
    ASSERT_TRUE(cues.has_value());
    // The script answers 0 to 1 s each time, so each cue must have been moved by its piece's
    // start, as in 30 + 0 and 30 + 1 for the second.
    EXPECT_EQ(*cues, (std::vector<TimedWords>{{seconds(0), seconds(1), QStringLiteral("words")},
                                             {seconds(30), seconds(31), QStringLiteral("words")},
                                             {seconds(60), seconds(61), QStringLiteral("words")}}));
    EXPECT_EQ(setup.leftWavs(), QStringList());
    const auto journal = TranscriptJournal::open(recording);
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(journal->pieces().size(), 3u);
    // The last piece is stored under its real length of 5 s, not the 30 s piece length.
    EXPECT_NE(journal->piece(seconds(60), seconds(5)), nullptr);
}

TEST(ChunkedTranscriber, StoppedRunGoesOnAtTheFailedPiece) {
    ChunkedSetup setup;
    const QString recording = setup.path(QStringLiteral("call.wav"));
    ASSERT_TRUE(makeTone(recording, 65, 16000, 1));
    // The first piece succeeds and the one starting at 30 s gets no answer, which has to end the
    // run before the third.
    answerWords(setup, QStringLiteral("30.000"));

    std::vector<int> progress;
    try {
        // This run reports to its own list, so setup.progress later holds the resumed run alone.
        waitForTask(setup.chunked.transcribeTimed(recording, [&](int percent) { progress.push_back(percent); }));
        ADD_FAILURE() << "the run did not stop";
    } catch (const TranscriptionStateError& error) {
        EXPECT_EQ(error.message(), stopped);
    }
    EXPECT_EQ(progress, std::vector<int>{33});
    EXPECT_EQ(setup.leftWavs(), QStringList());
    // Only the piece from 0 to 30 s was put; the failed one must leave no entry, or the next run
    // would skip it.
    EXPECT_EQ(TranscriptJournal::open(recording)->pieces().size(), 1u);

    answerWords(setup);
    // Dropping the first run's cuts leaves only what the resumed run cuts.
    setup.log.runs.clear();
    const auto cues = waitForTask(setup.chunked.transcribeRange(recording, seconds(0), seconds(65), setup.watched()));
    EXPECT_EQ(setup.cuts(), (std::vector<Cut>{{"30.000", "30.000"}, {"60.000", "5.000"}}));
    // The piece taken from the journal still counts, so the reports are those of a full run
    // although only two pieces were cut.
    EXPECT_EQ(setup.progress, (std::vector<int>{33, 67, 100}));
    ASSERT_TRUE(cues.has_value());
    EXPECT_EQ(cues->size(), 3u);

    // A fresh run forgets the journal and cuts every piece again.
    setup.log.runs.clear();
    waitForTask(setup.chunked.transcribeRange(recording, seconds(0), seconds(65), setup.watched(true)));
    EXPECT_EQ(setup.cuts().size(), 3u);
    EXPECT_EQ(setup.leftWavs(), QStringList());
}

TEST(ChunkedTranscriber, RangesAreCutToTheRecording) {
    ChunkedSetup setup;
    const QString recording = setup.path(QStringLiteral("call.wav"));
    ASSERT_TRUE(makeTone(recording, 65, 16000, 1));
    answerWords(setup);

    // The range would end at 150 s; it stops at 65 s, which leaves one piece of 15 s. Its cue is
    // timed from the start of the recording, not of the range.
    EXPECT_EQ(waitForTask(setup.chunked.transcribeRange(recording, seconds(50), seconds(100))),
              (std::optional(std::vector<TimedWords>{{seconds(50), seconds(51), QStringLiteral("words")}})));
    EXPECT_EQ(setup.cuts(), (std::vector<Cut>{{"50.000", "15.000"}}));

    setup.log.runs.clear();
    // A start at the very end and a length of zero both give an empty list, not the missing value
    // that stands for a failure, and neither cuts anything.
    for (const auto& [from, length] : {std::pair{seconds(65), seconds(10)}, std::pair{seconds(10), seconds(0)}})
        EXPECT_EQ(waitForTask(setup.chunked.transcribeRange(recording, from, length)), std::optional(std::vector<TimedWords>()));
    EXPECT_TRUE(setup.cuts().empty());
}

TEST(ChunkedTranscriber, NothingRunsWhenWhisperIsNotReady) {
    // With false the base model is not installed, as the expected message shows.
    ChunkedSetup setup(false);
    const QString recording = setup.path(QStringLiteral("call.wav"));
    ASSERT_TRUE(makeTone(recording, 5));
    try {
        waitForTask(setup.chunked.transcribeTimed(recording));
        ADD_FAILURE() << "transcribed without a model";
    } catch (const TranscriptionStateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Download the base model first."));
    }
    // The model is checked before any logged FFmpeg run starts.
    EXPECT_TRUE(setup.log.runs.empty());
    EXPECT_EQ(waitForTask(setup.chunked.problem()), std::optional(QStringLiteral("Download the base model first.")));
    // For the same cause transcribeTimed throws, while transcribeRange answers no value.
    EXPECT_EQ(waitForTask(setup.chunked.transcribeRange(recording, seconds(0), seconds(5))), std::nullopt);
}

TEST(ChunkedTranscriber, BadRecordingsAnswerTheirFailure) {
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        QString failure;
    };
    // The first two have no readable sound. The third has a readable length, so it gets as far as
    // its pieces and fails there, with the other message.
    const std::vector<Case> cases = {
        {"not audio", [](const QString& path) { writeFile(path, "no sound here"); return true; },
         QStringLiteral("The transcriber could not read the recording.")},
        {"empty", [](const QString& path) { writeFile(path, {}); return true; },
         QStringLiteral("The transcriber could not read the recording.")},
        // Its header promises 65 s; the sound stops after a quarter of the file.
        {"cut short",
         [](const QString& path) {
             // "+faststart" moves the index to the front of the file. At its usual place at the
             // end it would be lost with the cut, and the length could not be read.
             const QString whole = path + QStringLiteral(".whole.m4a");
             if (!runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=16000:duration=65", "-c:a", "aac", "-movflags",
                             "+faststart", whole}))
                 return false;
             QFile file(whole);
             if (!file.open(QIODevice::ReadOnly)) return false;
             writeFile(path, file.read(file.size() / 4));
             file.remove();
             return true;
         },
         stopped},
    };
    for (const Case& c : cases) {
        // A new setup for each case keeps the scripts and run logs apart.
        ChunkedSetup setup;
        answerWords(setup);
        const QString recording = setup.path(QStringLiteral("recording.m4a"));
        ASSERT_TRUE(c.make(recording)) << c.name;
        try {
            waitForTask(setup.chunked.transcribeTimed(recording));
            ADD_FAILURE() << c.name << ": written down";
        } catch (const TranscriptionStateError& error) {
            EXPECT_EQ(error.message(), c.failure) << c.name;
        }
        EXPECT_EQ(setup.leftWavs(), QStringList()) << c.name;
        // A failed run must not leave a converted copy beside the recording either.
        EXPECT_FALSE(QFileInfo::exists(recording + QStringLiteral(".wav"))) << c.name;
    }
}

TEST(ChunkedTranscriber, ARecordingOfUnknownLengthLeavesTheMembersFileBesideItAlone) {
    ChunkedSetup setup;
    // answerWords would not do here: no piece is cut, so its empty failing start would match and
    // refuse the answer.
    setup.script->answer = [](const WhisperRequest&, const WavFacts&) {
        return std::optional(WhisperResult{QString(), {{seconds(0), seconds(1), QStringLiteral("words")}}});
    };
    // Matroska written to a pipe says nothing of its length; the member keeps a WAV beside it.
    const QString recording = setup.path(QStringLiteral("Talk.m4a"));
    QProcess ffmpeg;
    ffmpeg.setStandardOutputFile(recording);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=duration=2", "-f", "matroska", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60'000));
    // Checks the premise: without a length there is no end to lay pieces out to.
    ASSERT_EQ(waitForTask(setup.minute.secondsOf(recording)), std::nullopt);
    // The recording's name plus ".wav" is a likely name for a converted copy, so a run that wrote
    // or removed one there would destroy this file.
    const QString beside = recording + QStringLiteral(".wav");
    writeFile(beside, "the member's own file");

    const auto cues = waitForTask(setup.chunked.transcribeTimed(recording));
    EXPECT_EQ(cues.size(), 1u);
    EXPECT_TRUE(setup.cuts().empty());  // the whole file went in one run
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the member's own file");
    EXPECT_EQ(setup.leftWavs(), QStringList());
}

TEST(ChunkedTranscriber, PreferredDeviceEngineWritesThePieceBeforeWhisper) {
    ChunkedSetup setup;
    // The setup's own device engine is built with false and its channels have no handler here, so
    // this test needs its own of both.
    PlatformChannels channels;
    channels.setHandler(PlatformChannels::deviceTranscriber, [](QString, Json arguments) -> QCoro::Task<Json> {
        // The segment ends at the length it was asked for, so the expected cue of 0 to 4 s also
        // shows that the engine was given the whole recording.
        co_return Json{{"segments", Json::array({{{"startMs", 0}, {"endMs", arguments["lengthMs"]}, {"text", "device"}}})}};
    });
    DeviceTranscriber device(channels, true);
    ChunkedTranscriber chunked(seconds(30), setup.settings, setup.whisper, setup.minute, device);
    const QString recording = setup.path(QStringLiteral("note.wav"));
    ASSERT_TRUE(makeTone(recording, 4));

    EXPECT_EQ(waitForTask(chunked.transcribeTimed(recording)),
              (std::vector<TimedWords>{{seconds(0), seconds(4), QStringLiteral("device")}}));
    // Once the device engine has answered, Whisper must not be asked for the same piece.
    EXPECT_TRUE(setup.script->requests.empty());
    EXPECT_EQ(setup.leftWavs(), QStringList());
}
