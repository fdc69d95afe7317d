// A spoken sentence through the whole chunked road with the on-device English model that the
// app itself uses: length, cuts, the 16 kHz copy, timed words and the journal.
#include "app/transcriber/test/transcriber_test_support.h"

#include "chunked_transcriber/src/chunked_transcriber.h"
#include "device_transcriber/src/device_transcriber.h"
#include "tests/support/spoken_sound.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/english_model.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;

TEST(EnglishModelSpeech, SpokenSentenceComesBackAsTimedWordsThroughTheChunkedTranscriber) {
    ASSERT_TRUE(EnglishModel::isPresent(EnglishModel::folder())) << "scripts/setup installs pocketsphinx-en-us";
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    TranscriptionSettings settings(prefs);
    // Passes the function that finds the model folder, not a folder path.
    WhisperTranscriber english(settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder});
    MinuteTranscriber minute(english);
    PlatformChannels channels;
    // With false the device engine is not preferred, and no handler is set on its channels, so the
    // words have to come from the English model.
    DeviceTranscriber device(channels, false);
    ChunkedTranscriber chunked(std::chrono::seconds(30), settings, english, minute, device);
    FirstTranscriberReset resetSlot;

    const QString recording = dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(speak(QStringLiteral("please call my brother tomorrow morning about the meeting"), recording));
    // The real length is measured here, as the voice decides how long the sentence takes; it
    // bounds the last cue below.
    const std::optional<WavFacts> spoken = readWavFacts(recording);
    ASSERT_TRUE(spoken);

    const std::vector<TimedWords> cues = waitForTask(chunked.transcribeTimed(recording));

    ASSERT_FALSE(cues.empty());
    QStringList heard;
    std::chrono::microseconds previousEnd{0};
    for (const TimedWords& cue : cues) {
        heard.append(cue.text());
        // Cues may touch but not overlap or go back: each starts at or after the end of the one
        // before. The first is held against zero.
        EXPECT_GE(cue.start(), previousEnd);
        previousEnd = cue.end();
    }
    EXPECT_LE(previousEnd, std::chrono::microseconds(qint64(spoken->seconds() * 1e6)));
    // Three of the nine spoken words must be heard. The others may be misheard without failing the
    // test.
    EXPECT_EQ(missingWords(heard.join(u' '), {QStringLiteral("brother"), QStringLiteral("tomorrow"),
                                              QStringLiteral("morning")}),
              QStringList())
        << heard.join(u' ').toStdString();
    // The cut pieces and 16 kHz copies must be gone once the task is done.
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList({QStringLiteral("*.wav")}, QDir::Files), QStringList());
}
