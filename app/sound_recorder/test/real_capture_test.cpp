// Real capture through QAudioSource, run by CTest under a private PulseAudio daemon whose
// source speaks a sentence (tests/support/private_pulseaudio.sh); skipped anywhere else.
#include "sound_test_support.h"

#include "sound_recorder/src/mic_recording.h"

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
    double loudest = -200;
    // The sound server delivers its first samples a moment after the start; the recording
    // holds what was heard from then on.
    QElapsedTimer recorded;
    QObject::connect(recording.get(), &MicRecording::levelChanged, [&](double level) {
        if (!recorded.isValid()) recorded.start();
        loudest = std::max(loudest, level);
    });
    RecorderConfig config;
    waitForTask(recording->start(dir.filePath(QStringLiteral("real.m4a")), config));
    QTest::qWait(4000);  // real sound takes real time
    ASSERT_TRUE(recorded.isValid()) << "nothing was heard";
    const double seconds = recorded.elapsed() / 1000.0;
    const std::optional<QString> kept = waitForTask(recording->stop());
    ASSERT_EQ(kept, dir.filePath(QStringLiteral("real.m4a")));
    const QJsonObject probed = probeSound(*kept);
    EXPECT_EQ(probed.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_NEAR(probed.value(QStringLiteral("duration")).toString().toDouble(), seconds, 0.5);
    EXPECT_GT(loudest, -40.0);
    // Only the kept file: the capture's own WAV went with the encoding.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("real.m4a")});
}
