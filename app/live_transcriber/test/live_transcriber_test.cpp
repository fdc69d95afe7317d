#include "app/transcriber/test/transcriber_test_support.h"

#include "live_transcriber/src/device_speech_engine.h"
#include "live_transcriber/src/live_recording_transcript.h"
#include "live_transcriber/src/live_transcriber.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/english_model.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include "tests/support/spoken_sound.h"
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;

namespace {

struct TranscriptSetup {
    WhisperSetup whisper;
    MinuteTranscriber minute{whisper.whisper};
    PlatformChannels channels;
    DeviceTranscriber device{channels, false};
    LiveRecordingTranscript transcript{[](const TranscriptionSettings& s) { return s.voiceNotes(); }, 64000,
                                       whisper.settings, device, minute};
};

}  // namespace

TEST(LiveRecordingTranscript, WithoutADeviceEngineBeginAnswersNoWithBothResultsNone) {
    TranscriptSetup setup;
    EXPECT_FALSE(waitForTask(setup.transcript.begin()));
    ASSERT_TRUE(setup.transcript.words().isCompleted());
    EXPECT_EQ(waitForTask(setup.transcript.words().wait()), std::nullopt);
    EXPECT_EQ(waitForTask(setup.transcript.timed().wait()), std::nullopt);
    setup.transcript.add(QByteArray(96000, '\0'));
    EXPECT_EQ(setup.transcript.bytesFed(), 0);
}

TEST(LiveRecordingTranscript, KeepEncodesAWavIntoM4aAndLeavesOtherNamesAlone) {
    TranscriptSetup setup;
    const QString wav = setup.whisper.path(QStringLiteral("note.wav"));
    ASSERT_TRUE(makeTone(wav, 1, 48000, 1));
    EXPECT_EQ(waitForTask(setup.transcript.keep(wav)), setup.whisper.path(QStringLiteral("note.m4a")));
    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_TRUE(QFileInfo(setup.whisper.path(QStringLiteral("note.m4a"))).size() > 0);

    for (const QString& name : {QStringLiteral("LOUD.WAV"), QStringLiteral("voice.ogg")}) {
        const QString path = setup.whisper.path(name);
        writeFile(path, "x");
        EXPECT_EQ(waitForTask(setup.transcript.keep(path)), path);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // A WAV FFmpeg cannot read is kept as it is.
    const QString broken = setup.whisper.path(QStringLiteral("broken.wav"));
    writeFile(broken, "not a sound");
    EXPECT_EQ(waitForTask(setup.transcript.keep(broken)), broken);
}

// Start returns before the model is loaded: loading happens on the listener's thread, and
// only then does the missing microphone show.
TEST(LiveTranscriberUnderEmptyPulseAudio, StartListensAtOnceAndAMissingMicrophoneComesOnceTheModelLoaded) {
    if (qEnvironmentVariableIsEmpty("VELTO_EMPTY_PULSE")) GTEST_SKIP() << "runs under empty_pulseaudio.sh";
    LiveTranscriber dictation(&EnglishModel::folder);
    DebugLineCapture lines;
    bool called = false;
    std::optional<LiveTranscriber::Trouble> trouble;
    dictation.start([&](const QString&, bool) { called = true; }, [&](LiveTranscriber::Trouble t) { trouble = t; });
    EXPECT_TRUE(dictation.listening());
    EXPECT_FALSE(trouble);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trouble.has_value(); }, 15000));
    EXPECT_EQ(*trouble, LiveTranscriber::Trouble::noMicrophone);
    EXPECT_TRUE(lines.contains(QStringLiteral("live transcriber listen: no microphone was found on this computer")));
    EXPECT_FALSE(dictation.listening());
    EXPECT_TRUE(dictation.available());
    EXPECT_FALSE(called);
}

TEST(LiveTranscriber, WithoutTheModelItSaysSoOnceAndIsNotTriedAgain) {
    QTemporaryDir empty;
    LiveTranscriber dictation([&] { return empty.path(); });
    DebugLineCapture lines;
    EXPECT_TRUE(dictation.available());
    std::vector<LiveTranscriber::Trouble> troubles;
    dictation.start([](const QString&, bool) {}, [&](LiveTranscriber::Trouble t) { troubles.push_back(t); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !troubles.empty(); }, 5000));
    EXPECT_FALSE(dictation.available());
    EXPECT_FALSE(dictation.listening());
    dictation.start([](const QString&, bool) {}, [&](LiveTranscriber::Trouble t) { troubles.push_back(t); });
    EXPECT_EQ(troubles, (std::vector{LiveTranscriber::Trouble::noRecogniser, LiveTranscriber::Trouble::noRecogniser}));
    EXPECT_EQ(lines.lines().size(), 1);
}

// Stopped while the model still loads: nothing was heard, and the final words are none.
TEST(LiveTranscriber, StoppedWhileTheModelLoadsEndsWithNoWords) {
    LiveTranscriber dictation(&EnglishModel::folder);
    std::optional<QString> final;
    dictation.start([&](const QString& words, bool isFinal) {
        if (isFinal) final = words;
    });
    dictation.stop();
    EXPECT_FALSE(dictation.listening());
    EXPECT_EQ(final, QString());
}

TEST(LiveTranscriberUnderPulseAudio, WordsGrowWhileSpeechIsHeardAndTheFinalTextHoldsThem) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    LiveTranscriber dictation(&EnglishModel::folder);
    QStringList partial;
    std::optional<QString> final;
    dictation.start([&](const QString& words, bool isFinal) {
        if (isFinal) final = words;
        else partial.append(words);
    });
    EXPECT_TRUE(dictation.listening());
    // Live decoding is less sure than reading a file; the sentence's first key word always comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !partial.isEmpty() && partial.last().contains(QStringLiteral("weather")); },
                                15000));
    dictation.stop();
    EXPECT_FALSE(dictation.listening());
    EXPECT_FALSE(final) << "stop returns before the utterance is decoded";
    // The utterance's last decode takes longer on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return final.has_value(); }, 60000));
    ASSERT_GE(partial.size(), 2);
    EXPECT_LT(partial.first().size(), partial.last().size());
    EXPECT_EQ(missingWords(*final, {QStringLiteral("weather")}), QStringList()) << final->toStdString();
}

// This platform's device speech channel, answered by the app's own decoder: a spoken sentence
// fed live comes back as words while it is fed and as cues at the end; a whole piece is not
// written down here, and the process's client takes the engine as there.
TEST(DeviceSpeechEngine, LiveWritingHearsASpokenSentenceAndAPieceAnswersNone) {
    QTemporaryDir dir;
    const QString said = dir.filePath(QStringLiteral("said.wav"));
    const QString raw = dir.filePath(QStringLiteral("said.pcm"));
    ASSERT_TRUE(speak(QStringLiteral("the weather today is cold and windy with rain in the morning"), said));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-i"), said, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"),
                           QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"), raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Twice, as a member who goes on speaking: the live decoder settles on a voice as it hears it.
    const QByteArray sentence = file.readAll() + QByteArray(32000, '\0');
    const QByteArray pcm = sentence + sentence;

    PlatformChannels channels;
    LiveTranscriber dictation(&EnglishModel::folder);
    DeviceSpeechEngine engine(channels, dictation);
    DeviceTranscriber device(channels, true);
    EXPECT_TRUE(DeviceTranscriber::instance().available());
    EXPECT_EQ(waitForTask(device.piece(said, std::chrono::seconds(4))), std::nullopt);

    QStringList heard;
    QObject::connect(&device.liveWords(), &Listenable::changed, [&] { heard << device.liveWords().value(); });
    ASSERT_TRUE(waitForTask(device.liveStart()));
    EXPECT_TRUE(dictation.recording());
    for (qsizetype at = 0; at < pcm.size(); at += 3200) device.liveFeed(pcm.mid(at, 3200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty() && heard.last().contains(QStringLiteral("weather")); }, 15000))
        << heard.join(" | ").toStdString();
    const std::chrono::milliseconds length(pcm.size() * 1000 / 32000);
    const std::optional<DeviceTranscriber::Cues> cues = waitForTask(device.liveStop(length));
    ASSERT_TRUE(cues);
    ASSERT_FALSE(cues->empty());
    QStringList texts;
    for (const TimedWords& cue : *cues) {
        texts << cue.text();
        EXPECT_LE(cue.end(), std::chrono::duration_cast<std::chrono::microseconds>(length));
    }
    // Live decoding is less sure than reading a file: the words heard hold the first key word,
    // and the cues are the words of the whole recording, in order.
    EXPECT_GE(texts.join(' ').split(' ').size(), 8) << texts.join(' ').toStdString();
    EXPECT_LT(cues->front().start(), cues->back().start()) << "the words carry their times";
    EXPECT_FALSE(dictation.recording());

    // While a recording writes live words, dictation is busy; a recording ends a dictation.
    ASSERT_TRUE(waitForTask(device.liveStart()));
    std::optional<LiveTranscriber::Trouble> trouble;
    dictation.start([](const QString&, bool) {}, [&](LiveTranscriber::Trouble t) { trouble = t; });
    EXPECT_EQ(trouble, LiveTranscriber::Trouble::busy);
    EXPECT_FALSE(dictation.listening());
    device.liveCancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dictation.recording(); }, 5000));
    std::optional<QString> final;
    dictation.start([&](const QString& words, bool isFinal) {
        if (isFinal) final = words;
    });
    EXPECT_TRUE(dictation.listening());
    ASSERT_TRUE(waitForTask(device.liveStart())) << "started before the dictation's microphone could answer";
    EXPECT_FALSE(dictation.listening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return final.has_value(); }, 5000)) << "the dictation ended with its words";
    device.liveCancel();
}

// A voice note's recording through the microphone's tap with live words from the app's own
// engine: the words come while it records, and the kept .m4a is as long as the recording.
TEST(LiveRecordingTranscriptUnderPulseAudio, TheTapHearsTheWordsAndKeepsTheWholeRecordingAsM4a) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    TranscriptSetup setup;
    DeviceTranscriber device(setup.channels, true);
    LiveTranscriber dictation(&EnglishModel::folder);
    DeviceSpeechEngine engine(setup.channels, dictation);
    LiveRecordingTranscript transcript{[](const TranscriptionSettings& s) { return s.voiceNotes(); }, 64000,
                                       setup.whisper.settings, device, setup.minute};
    const QString path = setup.whisper.path(QStringLiteral("voice-1.m4a"));
    std::shared_ptr<MicRecording> mic = MicRecording::make(&transcript);
    waitForTask(mic->start(path, RecorderConfig{}));
    QElapsedTimer recorded;  // from the start to the stop
    recorded.start();
    ASSERT_TRUE(mic->live()) << "the tap runs with live words";
    EXPECT_TRUE(QTest::qWaitFor([&] { return transcript.liveWords().value().contains(QStringLiteral("weather")); }, 15000))
        << transcript.liveWords().value().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorded.elapsed() >= 6000; }, 7000));
    const double seconds = recorded.elapsed() / 1000.0;
    const std::optional<QString> kept = waitForTask(mic->stop());
    ASSERT_EQ(kept, path);
    const std::optional<double> length = waitForTask(setup.minute.secondsOf(path));
    ASSERT_TRUE(length);
    // Nothing of what was recorded is lost: all the device gave (the test source may hand over at
    // once what it held back while no one listened, so that can be more than the time recorded).
    EXPECT_GE(*length, seconds - 0.2) << "the whole recording";
    EXPECT_NEAR(*length, transcript.bytesFed() / 32000.0, 0.15) << "all the device gave, as fed at 16 kHz";
    EXPECT_FALSE(QFileInfo::exists(MicRecording::tapPathOf(path))) << "the tap's WAV is gone";
    const std::optional<QString> words = waitForTask(transcript.words().wait());
    ASSERT_TRUE(words);
    EXPECT_GE(words->split(u' ').size(), 3) << words->toStdString();
}
