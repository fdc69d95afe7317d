/*
 * Follows recorded sound from raw PCM chunks to the finished file, with fakes for the microphone
 * and the transcript. The recording tests deliver chunks or amplitudes through the fake recorder,
 * move virtual time by hand, and then compare counts, levels and the bytes on the disk. Where a
 * test scripts recorders.next, it makes a new recording afterwards, since TapSetup has already
 * made one. The PcmTap and WavWriter tests use those classes directly, without a recording.
 */
#include "sound_test_support.h"

#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/mic_recording.h"
#include "sound_recorder/src/pcm_tap.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// A recording on a fake recorder and a scripted transcript, in a folder of the test's own.
struct TapSetup {
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse, so transcript exists before recording takes its address and outlives the hold this
    // struct has on the recording.
    QTemporaryDir dir;
    VirtualTime time;
    FakeAudioRecorders recorders;
    ScriptedTranscript transcript;
    std::shared_ptr<MicRecording> recording = MicRecording::make(&transcript);
    FakeAudioRecorder& recorder() { return *recorders.last(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Waits until the start is through, so a failed start throws here. The name is the one asked
    // for; with a transcript the samples go to a .wav beside it.
    void start(const QString& name = QStringLiteral("note.m4a")) { waitForTask(recording->start(path(name), {})); }
};

}  // namespace

TEST(PcmTap, GroupsOfThreeBecomeOneSampleAndTheRestWaits) {
    PcmTap tap;
    // 3 + 6 + 9 = 18, and a third of that is 6.
    const PcmTap::Heard first = tap.take(pcmOf({3, 6, 9}));
    EXPECT_EQ(samplesOf(first.downsampled), std::vector<qint16>{6});
    EXPECT_EQ(tap.leftover(), 0);

    // 7 bytes: one group and one byte over, which joins the next chunk.
    const QByteArray seven = pcmOf({-4, -4, -5, 100}).left(7);
    // The seventh byte is the low half of the sample 100 and has to wait for its other half.
    const PcmTap::Heard second = tap.take(seven);
    EXPECT_EQ(samplesOf(second.downsampled), std::vector<qint16>{-4});  // -13 / 3 truncates toward zero
    EXPECT_EQ(tap.leftover(), 1);
    // mid(1) leaves out the byte already delivered. Joined with the leftover, the group is 100,
    // 100, 7, and 207 / 3 = 69.
    const PcmTap::Heard third = tap.take(pcmOf({100, 100, 7}).mid(1));
    EXPECT_EQ(samplesOf(third.downsampled), std::vector<qint16>{69});
    EXPECT_EQ(tap.leftover(), 0);
}

TEST(PcmTap, LevelOfSilenceToneAndTheQuietestSound) {
    struct Case {
        const char* name;
        std::vector<qint16> samples;
        double level;
    };
    // Silence has no logarithm, so it is given -60. That is no floor: an rms of 1 out of 32768
    // lies below it, at 20 * log10(1 / 32768) = -90.309.
    const std::vector<Case> cases = {
        {"silence", {0, 0, 0, 0, 0, 0}, -60.0},
        {"half of full scale", {16384, -16384, 16384, 16384, -16384, 16384}, 20 * std::log10(0.5)},
        {"an rms of 1", {1, -1, 1, 1, -1, 1}, -90.309},
    };
    for (const Case& c : cases) {
        PcmTap tap;
        EXPECT_NEAR(PcmTap::levelOf(tap.take(pcmOf(c.samples))), c.level, 0.01) << c.name;
    }
}

TEST(MicRecordingTap, WavOfTheChunksWithA16kCopyAndTheKeptFileFromTheTranscript) {
    TapSetup setup;
    // When the transcript answers a path, stop() hands back that path and not the WAV's.
    setup.transcript.keepAnswer = setup.path(QStringLiteral("note.m4a"));
    setup.start();
    ASSERT_TRUE(setup.recording->live());
    EXPECT_EQ(setup.recorder().config()->sampleRate, 48000);
    EXPECT_EQ(setup.recorder().config()->encoder, RecorderConfig::Encoder::pcm16bits);

    // A 1 kHz tone at half of full scale, in chunks of 100 ms, 7 bytes over each time.
    std::vector<qint16> tone;
    for (int i = 0; i < 48000; ++i) tone.push_back(qint16(16384 * std::sin(2 * M_PI * 1000 * i / 48000.0)));
    const QByteArray all = pcmOf(tone);
    // 100 ms of mono 16-bit sound at 48 kHz is 9600 bytes. The 7 extra split samples and groups of
    // three between chunks, so the carrying over of leftovers is tested all the way through.
    for (qsizetype at = 0; at < all.size(); at += 9607) {
        setup.recorder().deliver(all.mid(at, 9607));
        setup.time.advance(milliseconds(100));
    }
    // The rms of a sine is its peak divided by the square root of 2, here about -9.03 dB.
    EXPECT_NEAR(setup.recording->level(), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);

    const std::optional<QString> kept = waitForTask(setup.recording->stop());

    const QString wav = setup.path(QStringLiteral("note.wav"));
    EXPECT_EQ(kept, setup.path(QStringLiteral("note.m4a")));
    EXPECT_EQ(setup.transcript.kept, QStringList{wav});
    EXPECT_EQ(setup.transcript.finishes, 1);
    // 96000 bytes become 32000, one second at 16 kHz. The total divides by 6, so no group is left
    // unfinished.
    EXPECT_EQ(setup.transcript.added.size(), all.size() / 3);
    EXPECT_FALSE(setup.recording->live());

    const QJsonObject probed = probeSound(wav);
    EXPECT_EQ(probed.value(QStringLiteral("codec_name")).toString(), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(probed.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    EXPECT_EQ(probed.value(QStringLiteral("channels")).toInt(), 1);
    const QByteArray bytes = bytesOf(wav);
    ASSERT_EQ(bytes.size(), 44 + all.size());
    // The odd chunk borders must leave no trace: the file holds the delivered bytes unchanged.
    EXPECT_EQ(bytes.mid(44), all);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(all.size() + 36));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(all.size()));
}

TEST(MicRecordingTap, NoSamplesStillLeaveAValidHeader) {
    TapSetup setup;
    setup.start();
    // An empty chunk is no failure, and stopping after it still has to put the real header over
    // the 44 zero bytes.
    setup.recorder().deliver(QByteArray());
    waitForTask(setup.recording->stop());
    const QByteArray bytes = bytesOf(setup.path(QStringLiteral("note.wav")));
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(bytes, WavWriter::header(48000, 1, 0));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 36u);
    EXPECT_EQ(probeSound(setup.path(QStringLiteral("note.wav"))).value(QStringLiteral("sample_rate")).toString(),
              QStringLiteral("48000"));
}

TEST(WavWriter, StopsAtItsLimitAndKeepsAHeaderThatReadsWhatItHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    DebugLineCapture lines;
    WavWriter writer(48000, 2, 1003);  // whole stereo frames: 1000 bytes at most
    writer.open(path);
    const QByteArray chunk = pcmOf(std::vector<qint16>(150, 7));  // 300 bytes
    EXPECT_TRUE(writer.append(chunk));
    EXPECT_TRUE(writer.append(chunk));
    EXPECT_TRUE(writer.append(chunk));
    // Three chunks make 900 bytes, so this one has room for 100 of its 300: they are written, and
    // the answer is false. The next call is refused without writing.
    EXPECT_FALSE(writer.append(chunk));
    EXPECT_FALSE(writer.append(chunk));
    EXPECT_TRUE(writer.stopReason().contains(QStringLiteral("as long as a WAV file can be")));
    writer.close();
    const QByteArray bytes = bytesOf(path);
    ASSERT_EQ(bytes.size(), 44 + 1000);
    EXPECT_EQ(bytes.left(44), WavWriter::header(48000, 2, 1000));
    // The last 100 bytes are the start of the fourth chunk, 25 whole stereo frames.
    EXPECT_EQ(bytes.mid(44), (chunk + chunk + chunk + chunk).left(1000));
    EXPECT_EQ(probeSound(path).value(QStringLiteral("channels")).toInt(), 2);
    // The real limit leaves the RIFF size (data + 36) within 32 bits, in whole frames.
    EXPECT_EQ(WavWriter::sizeFieldLimit + 36, 0xFFFFFFFFu);
}

TEST(MicRecordingTap, AWriteThatFailsKeepsWhatWasWrittenAndTheRecordingRunsOn) {
    TapSetup setup;
    setup.start();
    const QByteArray second = pcmOf(std::vector<qint16>(48000, 99));
    std::optional<QString> kept;
    DebugLineCapture lines;
    {
        // Room for a second of samples and a little more: the write that crosses it fails.
        FileSizeLimit limit(44 + second.size() + 1001);
        // The first chunk fits with its 96000 bytes, the second gets 1001 through before the
        // limit, and the third meets a writer that has already stopped.
        for (int i = 0; i < 3; ++i) {
            setup.recorder().deliver(second);
            setup.time.advance(seconds(1));
        }
    }
    // Two chunks were refused, but the failure is reported once.
    EXPECT_EQ(lines.lines().filter(QStringLiteral("recording wav: ")).size(), 1);
    EXPECT_TRUE(setup.recording->live());
    kept = waitForTask(setup.recording->stop());
    const QString wav = setup.path(QStringLiteral("note.wav"));
    // The script sets no keepAnswer here, so the WAV itself is the answer.
    ASSERT_EQ(kept, wav);
    // What was written, in whole samples, under a header that says so.
    const QByteArray bytes = bytesOf(wav);
    // 1001 bytes went through, and the odd one is cut off, as half a sample.
    ASSERT_EQ(bytes.size(), 44 + second.size() + 1000);
    EXPECT_EQ(headerDataBytes(bytes), quint32(second.size() + 1000));
    // 97000 bytes at 96000 a second last 1.0104 seconds.
    EXPECT_NEAR(probeSound(wav).value(QStringLiteral("duration")).toString().toDouble(), 1.0104, 0.001);
}

TEST(MicRecordingTap, AWriteThatFailsBeforeAnySampleAnswersNone) {
    TapSetup setup;
    setup.start();
    {
        // The header's 44 bytes are on the disk since the start, so this limit leaves no room for
        // a single sample.
        FileSizeLimit limit(44);
        setup.recorder().deliver(pcmOf(std::vector<qint16>(4800, 5)));
    }
    // A WAV without samples after a failed write is no recording: the answer is none, the
    // transcript is cancelled and the file removed. An empty recording without a failure, as
    // tested above, keeps its file.
    EXPECT_EQ(waitForTask(setup.recording->stop()), std::nullopt);
    EXPECT_EQ(setup.transcript.cancels, 1);
    EXPECT_FALSE(QFileInfo::exists(setup.path(QStringLiteral("note.wav"))));
}

TEST(MicRecordingTap, CancelLeavesNoFileAndStopAndCancelActOnce) {
    TapSetup setup;
    setup.start(QStringLiteral("voice"));
    setup.time.advance(milliseconds(300));
    // The file is there before any sample arrives, because opening it writes the placeholder
    // header.
    EXPECT_TRUE(QFileInfo::exists(setup.path(QStringLiteral("voice.wav"))));

    waitForTask(setup.recording->cancel());
    EXPECT_EQ(QDir(setup.dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(setup.transcript.cancels, 1);
    EXPECT_EQ(setup.recorder().counts().cancels, 1);
    EXPECT_EQ(setup.recorder().counts().disposals, 1);

    // Both are spent now.
    EXPECT_EQ(waitForTask(setup.recording->stop()), std::nullopt);
    waitForTask(setup.recording->cancel());
    // The late stop() never reached the recorder, and the second cancel() was not counted again.
    EXPECT_EQ(setup.recorder().counts().stops, 0);
    EXPECT_EQ(setup.recorder().counts().cancels, 1);
    EXPECT_EQ(setup.transcript.kept, QStringList());
}

TEST(MicRecordingTap, TranscriptThatDoesNotAnswerIsCancelledAndTheFileModeRecords) {
    TapSetup setup;
    // Nothing completes this gate, so the transcript's begin never answers.
    setup.transcript.beginGate = std::make_shared<Completion<>>();
    auto starting = setup.recording->start(setup.path(QStringLiteral("note.m4a")), {});
    // The start is not awaited yet: only the virtual clock can end its wait for the transcript, so
    // time has to move first.
    setup.time.advance(seconds(4));
    waitForTask(std::move(starting));
    EXPECT_EQ(setup.transcript.cancels, 1);
    EXPECT_FALSE(setup.recording->live());
    // The file mode records to the path that was asked for, not to the .wav.
    EXPECT_EQ(setup.recorder().path(), setup.path(QStringLiteral("note.m4a")));
    EXPECT_EQ(setup.recorder().config()->encoder, RecorderConfig::Encoder::aacLc);
}

TEST(MicRecordingTap, StreamThatFailsFallsBackToTheFileModeWithOneLine) {
    TapSetup setup;
    setup.recorders.next.streamFailure = QStringLiteral("no stream here");
    // Made again, because the one from TapSetup was made before the failure was scripted.
    setup.recording = MicRecording::make(&setup.transcript);
    DebugLineCapture lines;
    setup.start();
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("recording tap: no stream here")});
    EXPECT_FALSE(setup.recording->live());
    EXPECT_EQ(setup.transcript.cancels, 1);
    // The attempt with the stream must not leave an empty WAV behind.
    EXPECT_FALSE(QFileInfo::exists(setup.path(QStringLiteral("note.wav"))));
    EXPECT_EQ(setup.recorder().path(), setup.path(QStringLiteral("note.m4a")));
}

TEST(MicRecordingFile, LevelFollowsTheAmplitudeAndStopAnswersThePathOnce) {
    TapSetup setup;
    // The fake then answers its stop with a file URI, while the caller has to get a plain path.
    setup.recorders.next.answerFileUri = true;
    setup.recorders.next.amplitude = -12.5;
    setup.recording = MicRecording::make();
    setup.start();
    // Before the first amplitude reading the level is that of silence; 120 ms are enough for one
    // reading.
    EXPECT_EQ(setup.recording->level(), -60.0);
    setup.time.advance(milliseconds(120));
    EXPECT_EQ(setup.recording->level(), -12.5);

    EXPECT_EQ(waitForTask(setup.recording->stop()), setup.path(QStringLiteral("note.m4a")));
    EXPECT_EQ(waitForTask(setup.recording->stop()), std::nullopt);
    waitForTask(setup.recording->cancel());
    EXPECT_EQ(setup.recorder().counts().stops, 1);
    EXPECT_EQ(setup.recorder().counts().cancels, 0);
    // A cancel() after stop() must not remove the finished file.
    EXPECT_TRUE(QFileInfo::exists(setup.path(QStringLiteral("note.m4a"))));
}

TEST(MicRecordingFile, StartFailureReachesTheCallerAndStopFailureAnswersNone) {
    TapSetup setup;
    setup.recorders.next.startFailure = QStringLiteral("the device is busy");
    setup.recording = MicRecording::make();
    // Stays empty when nothing is thrown, so a start that wrongly succeeds fails the comparison
    // below.
    std::optional<QString> failure;
    try {
        setup.start();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(failure, QStringLiteral("the device is busy"));

    // Clears the scripted start failure, or the second recording would not get as far as its stop.
    setup.recorders.next = {};
    setup.recorders.next.stopFailure = QStringLiteral("it broke");
    setup.recording = MicRecording::make();
    setup.start();
    DebugLineCapture lines;
    // Unlike a failed start, a failed stop does not throw: the caller gets none, and the reason
    // goes to the debug line.
    EXPECT_EQ(waitForTask(setup.recording->stop()), std::nullopt);
    EXPECT_TRUE(lines.contains(QStringLiteral("recording stop: it broke")));
}

TEST(MicRecording, TapPathReplacesTheLastExtension) {
    // The dot in the folder name a.b has to stay; a name without an extension just gets .wav
    // added.
    EXPECT_EQ(MicRecording::tapPathOf(QStringLiteral("/t/a.b/audio_1.m4a")), QStringLiteral("/t/a.b/audio_1.wav"));
    EXPECT_EQ(MicRecording::tapPathOf(QStringLiteral("/t/voice")), QStringLiteral("/t/voice.wav"));
}
