// Real capture through QAudioSource, run by CTest under a private PulseAudio daemon whose
// source speaks a sentence (tests/support/private_pulseaudio.sh); skipped anywhere else.
#include "sound_test_support.h"

#include "ffmpeg/src/ffmpeg_runner.h"
#include "sound_recorder/src/mic_recording.h"
#include "sound_recorder/src/qt_audio_recorder.h"
#include "toolkit_core/src/debug_line.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;

TEST(RealCapture, KeptFileLastsAsLongAsTheRecordingAndTheLevelHearsSpeech) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    QTemporaryDir dir;
    auto recording = MicRecording::make();
    ASSERT_TRUE(waitForTask(recording->hasPermission()));
    // Starts far below the -40 that ends the wait, so only a reported level can end it.
    double loudest = -200;
    // The sound server delivers its first samples a moment after the start; the recording
    // holds what was heard from then on.
    QElapsedTimer recorded;
    QObject::connect(recording.get(), &MicRecording::levelChanged, [&](double level) {
        // Only the first report starts the timer; the later ones just raise the loudest level
        // heard.
        if (!recorded.isValid()) recorded.start();
        loudest = std::max(loudest, level);
    });
    RecorderConfig config;
    waitForTask(recording->start(dir.filePath(QStringLiteral("real.m4a")), config));
    // Recorded until the level hears the sentence being spoken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loudest > -40.0; }, 20000)) << "no speech was heard";
    // Read before stop, so that the time taken to finish and encode the file is not counted in the
    // length the file is compared with.
    const double seconds = recorded.elapsed() / 1000.0;
    const std::optional<QString> kept = waitForTask(recording->stop());
    ASSERT_EQ(kept, dir.filePath(QStringLiteral("real.m4a")));
    const QJsonObject probed = probeSound(*kept);
    EXPECT_EQ(probed.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_NEAR(probed.value(QStringLiteral("duration")).toString().toDouble(), seconds, 0.5);
    // Only the kept file: the capture's own WAV went with the encoding.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("real.m4a")});
}

namespace {

// Records with the real recorder until it has reported the level `reports` times.
bool recordFor(QtAudioRecorder& recorder, int reports) {
    // The lambda holds a reference to this local, so the connection has to be cut before
    // returning: the recorder goes on reporting and would write to a variable that is gone. After
    // 20 seconds with too few reports the answer is false.
    int heard = 0;
    const QMetaObject::Connection counting = QObject::connect(&recorder, &AudioRecorder::amplitude, [&] { ++heard; });
    const bool reached = QTest::qWaitFor([&] { return heard >= reports; }, 20000);
    QObject::disconnect(counting);
    return reached;
}

}  // namespace

TEST(RealCapture, AnEncodeThatFailsOrIsStoppedAnswersTheCapturedWav) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    // The command `false` exits with a failure whatever its arguments, so this runner's encode
    // fails by itself. The second runner is built with the defaults and depends on cancelAll to be
    // stopped.
    FFmpegRunner failing(QStringLiteral("false"), QStringLiteral("ffprobe"));
    FFmpegRunner stopped;
    for (FFmpegRunner* runner : {&failing, &stopped}) {
        const char* name = runner == &failing ? "failing" : "stopped";
        QTemporaryDir dir;
        const QString asked = dir.filePath(QStringLiteral("note.m4a"));
        QtAudioRecorder recorder(runner);
        waitForTask(recorder.start(RecorderConfig{}, asked));
        // These eight reports have to cover the 0.8 seconds of sound that the kept file is checked
        // for below.
        ASSERT_TRUE(recordFor(recorder, 8)) << name;
        DebugLineCapture lines;
        // The task is held and not waited for yet, so that cancelAll comes while the stop is still
        // under way. Waiting here first would let the second runner's encode finish and leave
        // nothing to cancel.
        auto stopping = recorder.stop();
        runner->cancelAll();
        const std::optional<QString> kept = waitForTask(std::move(stopping));
        ASSERT_TRUE(kept) << name;
        EXPECT_TRUE(kept->endsWith(QStringLiteral(".wav"))) << name;
        const QJsonObject probed = probeSound(*kept);
        EXPECT_EQ(probed.value(QStringLiteral("codec_name")).toString(), QStringLiteral("pcm_s16le")) << name;
        EXPECT_GT(probed.value(QStringLiteral("duration")).toString().toDouble(), 0.8) << name;
        EXPECT_FALSE(QFileInfo::exists(asked)) << name;
        EXPECT_TRUE(lines.contains(QStringLiteral("recording encode failed"))) << name;
        QFile::remove(*kept);
    }
}

TEST(RealCapture, AWriteThatFailsStopsTheFileWhereItIsAndTheProgramRunsOn) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.wav"));
    RecorderConfig config;
    config.encoder = RecorderConfig::Encoder::wav;
    config.sampleRate = 48000;
    // One channel of 16-bit samples: 48000 samples of 2 bytes are 96000 bytes, and with the 44
    // bytes of header the file may reach 96044.
    const qint64 second = 48000 * 2;
    QtAudioRecorder recorder;
    DebugLineCapture lines;
    {
        FileSizeLimit limit(44 + second);
        waitForTask(recorder.start(config, path));
        // A second in, the disk is full; the microphone's reports go on arriving.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines.contains(QStringLiteral("recording: ")); }, 20000));
        QElapsedTimer after;
        after.start();
        // The event loop runs for another half second so that more sound arrives after the failed
        // write. The single line counted below then shows that the failure is told once and not
        // for each later piece.
        ASSERT_TRUE(QTest::qWaitFor([&] { return after.elapsed() > 500; }, 2000));
    }
    EXPECT_EQ(lines.lines().filter(QStringLiteral("recording: ")).size(), 1);
    // The limit has been lifted by now, so a length of exactly 96044 also shows that stop appended
    // nothing once writing was possible again.
    const std::optional<QString> kept = waitForTask(recorder.stop());
    ASSERT_EQ(kept, path);
    const QByteArray bytes = bytesOf(path);
    ASSERT_EQ(bytes.size(), 44 + second);
    // The header has to agree with the bytes that reached the disk: 96000 of them at 96000 a
    // second make the 1.0 second ffprobe is expected to read.
    EXPECT_EQ(headerDataBytes(bytes), quint32(second));
    EXPECT_NEAR(probeSound(path).value(QStringLiteral("duration")).toString().toDouble(), 1.0, 0.001);
}
