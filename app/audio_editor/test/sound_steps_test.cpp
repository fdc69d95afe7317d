/*
 * Compares the ffmpeg text that sound edits turn into, character by character, without running
 * ffmpeg. An edit is first a list of pieces, taken from the sound, from a second input or from
 * silence; soundGraph then cuts, formats and joins them in one filter graph. Effects are separate
 * filter strings that go into a piece. A change of number format, label or filter order shows up
 * here.
 */
#include "audio_editor/src/sound_steps.h"
#include "media/src/camera_media_exception.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velto;

namespace {
// Each piece ends in one of these, because concat needs all its inputs in the same sample format,
// rate and layout.
const QString stereoFormat = QStringLiteral("aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=stereo");
const QString monoFormat = QStringLiteral("aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=mono");
}  // namespace

TEST(SoundGraph, GivesTheExampleGraphs) {
    // Two pieces are kept, 0 to 1.5 s and 4 s to the end. asplit makes a copy of the input for
    // each of them, and asetpts restarts each at zero after its cut.
    EXPECT_EQ(soundGraph(SoundSteps::remove(1500, 4000), "stereo", 10000),
              "[0:a]asplit=2[s0][s1];[s0]atrim=start=0.000:end=1.500,asetpts=PTS-STARTPTS," + stereoFormat +
                  "[p0];[s1]atrim=start=4.000,asetpts=PTS-STARTPTS," + stereoFormat + "[p1];[p0][p1]concat=n=2:v=0:a=1[out]");
    // The effect sits after the restart at zero and before the format, in the middle piece alone.
    EXPECT_EQ(soundGraph(SoundSteps::effect(2000, 3000, "areverse"), "mono", 5000),
              "[0:a]asplit=3[s0][s1][s2];[s0]atrim=start=0.000:end=2.000,asetpts=PTS-STARTPTS," + monoFormat +
                  "[p0];[s1]atrim=start=2.000:end=3.000,asetpts=PTS-STARTPTS,areverse," + monoFormat +
                  "[p1];[s2]atrim=start=3.000,asetpts=PTS-STARTPTS," + monoFormat +
                  "[p2];[p0][p1][p2]concat=n=3:v=0:a=1[out]");
}

TEST(SoundGraph, LeavesOutSpansOfFiveMillisecondsOrLess) {
    // With no piece left there would be nothing to join, so a tenth of a second of silence stands
    // in.
    const QString silence = "anullsrc=r=44100:cl=stereo,atrim=duration=0.100," + stereoFormat + "[p0];[p0]concat=n=1:v=0:a=1[out]";
    struct Case {
        const char* name;
        SoundPieces pieces;
        qint64 length;
        QString graph;
    };
    // Pasting at 9997 of 10000 leaves a tail of 3 ms, which is dropped. Where a single piece of
    // the sound is left, no asplit is written.
    const Case cases[] = {
        {"whole sound deleted", SoundSteps::remove(0, 10000), 10000, silence},
        {"head deleted", SoundSteps::remove(0, 3000), 10000,
         "[0:a]atrim=start=3.000,asetpts=PTS-STARTPTS," + stereoFormat + "[p0];[p0]concat=n=1:v=0:a=1[out]"},
        {"paste in front", SoundSteps::paste(0, 0), 10000,
         "[1:a]" + stereoFormat + "[p0];[0:a]atrim=start=0.000,asetpts=PTS-STARTPTS," + stereoFormat +
             "[p1];[p0][p1]concat=n=2:v=0:a=1[out]"},
        {"paste at the end", SoundSteps::paste(9997, 9997), 10000,
         "[0:a]atrim=start=0.000:end=9.997,asetpts=PTS-STARTPTS," + stereoFormat + "[p0];[1:a]" + stereoFormat +
             "[p1];[p0][p1]concat=n=2:v=0:a=1[out]"},
        {"empty silence", SoundSteps::silence(4000, 4000), 10000,
         "[0:a]asplit=2[s0][s1];[s0]atrim=start=0.000:end=4.000,asetpts=PTS-STARTPTS," + stereoFormat +
             "[p0];[s1]atrim=start=4.000,asetpts=PTS-STARTPTS," + stereoFormat + "[p1];[p0][p1]concat=n=2:v=0:a=1[out]"},
        {"silence put in", SoundSteps::insertSilence(1000, 1500), 2000,
         "[0:a]asplit=2[s0][s1];[s0]atrim=start=0.000:end=1.000,asetpts=PTS-STARTPTS," + stereoFormat +
             "[p0];anullsrc=r=44100:cl=stereo,atrim=duration=1.500," + stereoFormat +
             "[p1];[s1]atrim=start=1.000,asetpts=PTS-STARTPTS," + stereoFormat + "[p2];[p0][p1][p2]concat=n=3:v=0:a=1[out]"},
        {"mono", SoundSteps::mono(), 2000,
         "[0:a]atrim=start=0.000,asetpts=PTS-STARTPTS,pan=mono|c0=0.5*c0+0.5*c1," + monoFormat +
             "[p0];[p0]concat=n=1:v=0:a=1[out]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundGraph(c.pieces, c.name == std::string("mono") ? "mono" : "stereo", c.length), c.graph) << c.name;
}

TEST(SoundEffects, WriteTheirFilters) {
    // A speed outside 0.5 to 2 becomes a chain whose product is the factor: 5 is 2 × 2 × 1.25, and
    // 0.2 is 0.5 × 0.5 × 0.8. The last stage takes the rest even when it sits on a limit, so 4
    // gives two stages and not three. An equalizer band at zero is left out, while a gain of zero
    // is still written.
    const std::pair<QString, QString> cases[] = {
        {SoundEffects::speed(1.25), "atempo=1.2500"},
        {SoundEffects::speed(5), "atempo=2.0,atempo=2.0,atempo=1.2500"},
        {SoundEffects::speed(0.2), "atempo=0.5,atempo=0.5,atempo=0.8000"},
        {SoundEffects::speed(1.0), "atempo=1.0000"},
        {SoundEffects::speed(0.25), "atempo=0.5,atempo=0.5000"},
        {SoundEffects::speed(0.5), "atempo=0.5000"},
        {SoundEffects::speed(1.5), "atempo=1.5000"},
        {SoundEffects::speed(4), "atempo=2.0,atempo=2.0000"},
        {SoundEffects::equalizer(-3, 0), "bass=g=-3.0"},
        {SoundEffects::equalizer(0, 4), "treble=g=4.0"},
        {SoundEffects::equalizer(2, -5), "bass=g=2.0,treble=g=-5.0"},
        {SoundEffects::equalizer(0, 0), ""},
        {SoundEffects::gain(6), "volume=6.0dB"},
        {SoundEffects::gain(-3), "volume=-3.0dB"},
        {SoundEffects::gain(0), "volume=0.0dB"},
        {SoundEffects::fadeIn(1500), "afade=t=in:st=0:d=1.500"},
        {SoundEffects::fadeOut(2000), "afade=t=out:st=0:d=2.000"},
    };
    for (const auto& [made, wanted] : cases) EXPECT_EQ(made, wanted);
}

TEST(SoundEffects, SpeedRefusesAFactorThatIsNotAFiniteNumberAboveZero) {
    // No chain of stages could reach these: zero doubled stays zero, and infinity halved stays
    // infinite.
    for (const double factor : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            SoundEffects::speed(factor);
            ADD_FAILURE() << factor;
        } catch (const CameraMediaException& refused) {
            EXPECT_EQ(refused.message(), QStringLiteral("The speed must be above zero.")) << factor;
        }
    }
}
