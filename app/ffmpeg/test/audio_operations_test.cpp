/*
 * Checks the audio filter arithmetic as plain text first, then runs real FFmpeg on generated tones
 * and probes what comes out. The pitch factor feeds the edit filters, which re-clock the sound by
 * it and leave the rest of the speed to a chain of tempo stages. The later tests cover the edit,
 * the call mix, the preview and a free filter graph, including their failures.
 */
#include "ffmpeg/src/audio_operations.h"
#include "generated_media.h"

#include "ffmpeg/src/media_information.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/camera_media_exception.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"

#include <QFileInfo>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

TEST(AudioEditFilters, FollowSpeedPitchAndVolume) {
    struct Case {
        bool keepPitch;
        double semitones, speed, volume;
        QStringList filters;
    };
    // Re-clocking changes pitch and speed together, and the tempo stages make up the difference.
    // At speed 3 with the pitch kept the factor is 1/3: 44100 becomes 14700, and the tempo must be
    // 3 / (1/3) = 9, which is 2 x 2 x 2 x 1.125. A factor of 1 needs no re-clocking.
    const Case cases[] = {
        {true, 0, 1, 1, {}},
        {true, 0, 1, 0.5, {"volume=0.50"}},
        {false, 0, 3, 1, {"asetrate=132300", "aresample=44100"}},
        {true, 0, 3, 1, {"asetrate=14700", "aresample=44100", "atempo=2.0", "atempo=2.0", "atempo=2.0", "atempo=1.1250"}},
        {true, 12, 1, 1, {"asetrate=88200", "aresample=44100", "atempo=0.5000"}},
        {true, 0, 2, 1.25, {"volume=1.25", "asetrate=22050", "aresample=44100", "atempo=2.0", "atempo=2.0000"}},
        {false, 12, 0.5, 1, {"atempo=0.5000"}},  // an octave up at half speed: the pitch is back
    };
    for (const auto& c : cases) {
        const double factor = audioPitchFactor(c.keepPitch, c.semitones, c.speed);
        EXPECT_EQ(audioEditFilters(c.volume, c.speed, factor, 44100), c.filters)
            << c.keepPitch << " " << c.semitones << " " << c.speed << " " << c.volume;
    }
}

// The stages multiply to the speed: 0.5 x 0.5 x 0.8 = 0.2. A speed of exactly 2 or 0.5 is one last
// stage with four decimals, and 1.0004 is near enough to 1 to need none.
TEST(TempoChain, KeepsEveryStageWithinHalfToDouble) {
    EXPECT_EQ(tempoChain(0.2), QStringList({"atempo=0.5", "atempo=0.5", "atempo=0.8000"}));
    EXPECT_EQ(tempoChain(2), QStringList({"atempo=2.0000"}));
    EXPECT_EQ(tempoChain(0.5), QStringList({"atempo=0.5000"}));
    EXPECT_EQ(tempoChain(1.0004), QStringList());
    // None of these can be split into a finite chain of stages, so each must be refused before any
    // splitting.
    for (double speed : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            tempoChain(speed);
            ADD_FAILURE() << speed;
        } catch (const CameraMediaException& error) {
            EXPECT_EQ(error.message(), "The speed must be above zero.") << speed;
        }
    }
    // Keeping the pitch at double speed halves the factor, while letting it follow the speed gives
    // the speed itself.
    EXPECT_DOUBLE_EQ(audioPitchFactor(true, 0, 2), 0.5);
    EXPECT_DOUBLE_EQ(audioPitchFactor(false, 0, 2), 2);
}

TEST(EditAudio, SpeedThreeKeepingPitchGivesAThirdOfTheCut) {
    GeneratedMedia media;
    // Spaces, an apostrophe and quotes in the name show that the path reaches FFmpeg as one
    // argument.
    const QString tone = media.tone("a tone's \"take\".wav", 2.0, 440, 48000);
    AudioEdit edit{tone, milliseconds(300), milliseconds(1800)};
    edit.speed = 3;
    const QString result = waitForTask(editAudio(edit));
    EXPECT_TRUE(result.endsWith(".m4a"));
    auto length = waitForTask(videoLength(result));
    ASSERT_TRUE(length);
    // The cut lasts 1800 - 300 = 1500 ms, and a third of it is 500; the tolerance leaves room for
    // the encoder's whole frames.
    EXPECT_NEAR(double(length->count()), 500, 60);

    auto information = waitForTask(FFmpegRunner::instance().probe(result));
    ASSERT_TRUE(information.firstStream("audio"));
    EXPECT_EQ(json::text(information.firstStream("audio")->properties, "codec_name"), "aac");
    EXPECT_EQ(information.firstStream("audio")->sampleRate, "48000");  // re-clocked back to the source rate
}

TEST(AudioOperations, CallMixIsMonoOpusAndFailuresSayTheirSentence) {
    GeneratedMedia media;
    const QString low = media.tone("low.wav", 0.6, 300);
    // Two channels and 1 s against 0.6 s, so that both the mono result and the longer length are
    // put to the test.
    const QString high = media.make("high.wav", {"-f", "lavfi", "-i", "sine=frequency=900:duration=1", "-ac", "2"});
    auto mix = waitForTask(mixCallRecording(low, high));
    ASSERT_TRUE(mix);
    EXPECT_TRUE(mix->endsWith(".ogg"));
    auto information = waitForTask(FFmpegRunner::instance().probe(*mix));
    const ProbedStream* audio = information.firstStream("audio");
    ASSERT_TRUE(audio);
    EXPECT_EQ(json::text(audio->properties, "codec_name"), "opus");
    EXPECT_EQ(json::integer(audio->properties, "channels"), 1);
    EXPECT_NEAR(json::text(information.format, "duration").toDouble(), 1.0, 0.1);  // the longer side

    EXPECT_EQ(waitForTask(mixCallRecording(low, media.path("gone.wav"))), std::nullopt);
    try {
        waitForTask(audioPreviewWav(media.path("gone.wav")));
        ADD_FAILURE();
    } catch (const CameraMediaException& error) {
        EXPECT_EQ(error.message(), "Could not open the recording to play.");
    }
    const QString wav = waitForTask(audioPreviewWav(high));
    EXPECT_EQ(waitForTask(sampleRate(wav)), 44100);

    // Two empty sides: FFmpeg succeeds with a file of headers alone, which is no mix.
    const QString emptyFirst = media.make("empty one.wav", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0"});
    const QString emptySecond = media.make("empty two.wav", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0"});
    EXPECT_EQ(waitForTask(mixCallRecording(emptyFirst, emptySecond)), std::nullopt);
    // A refused mix must leave both sides on disk.
    EXPECT_TRUE(QFileInfo::exists(emptyFirst));
    EXPECT_TRUE(QFileInfo::exists(emptySecond));

    const QString graphOut = media.path("graph.wav");
    // The same tone is given as two inputs, joined end to end: 0.6 s + 0.6 s = 1200 ms.
    waitForTask(runAudioGraph({low, low}, "[0:a][1:a]concat=n=2:v=0:a=1[out]", graphOut));
    EXPECT_NEAR(double(waitForTask(videoLength(graphOut)).value_or(milliseconds(0)).count()), 1200, 60);
}
