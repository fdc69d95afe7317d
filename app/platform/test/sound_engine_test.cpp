#include "platform/src/sound_engine.h"

#include "platform/test/tone_frequency.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

QString tone(const QTemporaryDir& dir, double seconds, int channels = 2) {
    const QString path = dir.filePath(QStringLiteral("tone-%1-%2.wav").arg(seconds).arg(channels));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac",
                                            QString::number(channels), "-c:a", "pcm_s16le", "-ar", "44100", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    return path;
}

// "yes" or "no" for each stream of the sound server, as `pactl` reports whether it is corked.
QStringList sinkInputsCorked() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(10000)) return {};
    QStringList corked;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("Corked:"))) corked << trimmed.mid(7).trimmed();
    }
    return corked;
}

}  // namespace

TEST(SoundEngine, SilentVoicesMoveWithTheClockAtTheirSpeedAndEnd) {
    VirtualTime time;
    QTemporaryDir dir;
    SoundEngine engine(SoundEngine::Output::silent);
    waitForTask(engine.init());
    ASSERT_TRUE(engine.isSilent());
    const SoundEngine::Handle source = waitForTask(engine.load(tone(dir, 2, 1)));
    const SoundEngine::Handle voice = engine.play(source, 1.0, true);
    time.advance(milliseconds(300));
    EXPECT_EQ(engine.position(voice), 0);  // paused
    engine.setPaused(voice, false);
    time.advance(milliseconds(500));
    EXPECT_NEAR(engine.position(voice), 500, 15);
    engine.setSpeed(voice, 2);
    time.advance(milliseconds(250));
    EXPECT_NEAR(engine.position(voice), 1000, 20);
    engine.seek(voice, 1500);
    EXPECT_NEAR(engine.position(voice), 1500, 1);
    time.advance(milliseconds(300));
    EXPECT_FALSE(engine.isValid(voice));  // played to its end
    engine.free(source);
    EXPECT_THROW(engine.play(source, 1, true), std::invalid_argument);
}

TEST(SoundEngine, NoMixRunsWhileNoVoicePlaysAndAPlayStartsItAgainAtOnce) {
    VirtualTime time;
    QTemporaryDir dir;
    SoundEngine engine(SoundEngine::Output::silent);
    waitForTask(engine.init());
    const SoundEngine::Handle source = waitForTask(engine.load(tone(dir, 0.5, 1)));
    time.advance(milliseconds(500));
    EXPECT_EQ(engine.framesOut(), 0);  // nothing plays yet
    const SoundEngine::Handle voice = engine.play(source, 1.0, true);
    time.advance(milliseconds(500));
    EXPECT_EQ(engine.framesOut(), 0);  // a paused voice
    engine.setPaused(voice, false);
    time.advance(milliseconds(1000));
    EXPECT_FALSE(engine.isValid(voice));
    const qint64 played = engine.framesOut();
    EXPECT_NEAR(double(played), 44100 * 0.5, 44100 * 0.05);
    time.advance(milliseconds(1000));
    EXPECT_EQ(engine.framesOut(), played);  // it ended: the mix rests

    // Seeking the ended voice back, and a new voice, both play from the next tick.
    engine.seek(voice, 0);
    time.advance(milliseconds(100));
    EXPECT_NEAR(engine.position(voice), 100, 15);
    engine.setPaused(voice, true);
    const SoundEngine::Handle again = engine.play(source, 1.0, false);
    time.advance(milliseconds(100));
    EXPECT_NEAR(engine.position(again), 100, 15);
}

TEST(SoundEngine, PitchShiftedVoicesPlayThroughTheFilterToTheirEnd) {
    VirtualTime time;
    QTemporaryDir dir;
    SoundEngine engine(SoundEngine::Output::silent);
    waitForTask(engine.init());
    const SoundEngine::Handle source = waitForTask(engine.load(tone(dir, 1)));
    const SoundEngine::Handle voice = engine.play(source, 1.0, false);
    EXPECT_THROW(engine.setPitchShift(source, voice, 2), std::invalid_argument);  // the filter is off
    engine.activatePitchFilter(source);
    EXPECT_THROW(engine.setPitchShift(source, voice, 0), std::invalid_argument);
    std::vector<float> heard;
    engine.setSilentTap([&](const float* stereo, int frames) { heard.insert(heard.end(), stereo, stereo + frames * 2); });
    engine.setPitchShift(source, voice, 1.5);
    time.advance(milliseconds(500));
    EXPECT_TRUE(engine.isValid(voice));
    EXPECT_NEAR(velto::testing::frequencyOf(heard), 660, 660 * 0.02);  // the 440 Hz tone a fifth up
    time.advance(milliseconds(1500));
    EXPECT_FALSE(engine.isValid(voice));
    EXPECT_THROW(engine.seek(12345, 0), std::invalid_argument);
}

TEST(SoundEngine, RefusesWhatIsNotSixteenBitSound) {
    QTemporaryDir dir;
    SoundEngine engine(SoundEngine::Output::silent);
    const QString path = dir.filePath(QStringLiteral("broken.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF\x04\0\0\0WAVE");
    file.close();
    EXPECT_THROW(waitForTask(engine.load(path)), std::runtime_error);
    EXPECT_THROW(waitForTask(engine.load(dir.filePath(QStringLiteral("missing.wav")))), std::runtime_error);
}

// Under a private PulseAudio daemon: a two-second tone at speed 2 reaches the sink as one second.
TEST(RealSoundEngine, AToneAtSpeedTwoPlaysInHalfItsLength) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    QTemporaryDir dir;
    SoundEngine engine(SoundEngine::Output::device);
    waitForTask(engine.init());
    ASSERT_FALSE(engine.isSilent());
    const SoundEngine::Handle source = waitForTask(engine.load(tone(dir, 2)));
    const SoundEngine::Handle voice = engine.play(source, 1.0, true);
    engine.setSpeed(voice, 2);
    const qint64 before = engine.framesOut();
    QElapsedTimer clock;
    clock.start();
    engine.setPaused(voice, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.isValid(voice); }, 20000)) << "the voice did not end";
    const qint64 handedOut = engine.framesOut() - before;
    // The voice ended after the sink had taken one second of sound, half the tone's length, and
    // no sooner than that second could play. (The private daemon's null sink takes sound more
    // slowly than real time on a loaded machine, so the wall time is only bounded below.)
    EXPECT_NEAR(double(handedOut), 44100, 44100 * 0.25);
    EXPECT_GE(clock.elapsed(), 800);
    RecordProperty("wall_ms", int(clock.elapsed()));

    // With nothing playing the stream is corked, as the desktop's sound settings show it, and
    // the mix does not run; a new play uncorks it and is mixed at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return sinkInputsCorked() == QStringList{QStringLiteral("yes")}; }, 3000));
    const qint64 resting = engine.framesOut();
    QProcess monitor;
    monitor.start(QStringLiteral("parec"), {QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    // The sink plays on, its monitor hearing a third of a second of it go by, the loop running
    // meanwhile: the mix hands it none.
    qint64 sinkPlayed = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (sinkPlayed += monitor.readAllStandardOutput().size()) >= 44100 * 2 / 3; }, 10000))
        << sinkPlayed << " bytes";
    EXPECT_EQ(engine.framesOut(), resting);
    const SoundEngine::Handle again = engine.play(source, 1.0, false);
    EXPECT_TRUE(QTest::qWaitFor([] { return sinkInputsCorked() == QStringList{QStringLiteral("no")}; }, 3000));
    EXPECT_GT(engine.framesOut(), resting);
    // The tone reaches the speaker: its monitor hears it loud.
    QByteArray heard;
    const bool loud = QTest::qWaitFor([&] {
        heard += monitor.readAllStandardOutput();
        qint64 peak = 0;
        for (qsizetype at = 0; at + 1 < heard.size(); at += 2)
            peak = std::max<qint64>(peak, std::abs(qFromLittleEndian<qint16>(heard.constData() + at)));
        return peak > 1000;  // the tone peaks at an eighth of full scale
    }, 5000);
    EXPECT_TRUE(loud);
    monitor.kill();
    monitor.waitForFinished(5000);
    engine.stop(again);
}
