/*
 * Plays small projects through EditPlayback with fake players on virtual time, then reads back the
 * seeks, plays and pauses those players recorded. Time moves only through run, and the expected
 * positions follow ticks of 40 ms, so a sound's first seek lands one tick after play. The fixture
 * supplies the video's player, while a sound's player appears during playback, which is why tests
 * run a tick before they look at it.
 */
#include "video_editor_advanced/src/edit_playback.h"

#include "media/src/fake_media_player.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

EditTrack trackOf(TrackKind kind, int id, double start, double length) {
    EditTrack made;
    made.id = id;
    made.kind = kind;
    made.start = start;
    made.length = length;
    made.path = kind == TrackKind::video ? "video.mp4" : QStringLiteral("sound%1.wav").arg(id);
    return made;
}

// A project of a 10 s video and its 10 s sound, played with fake players on virtual time.
class EditPlaybackTest : public ::testing::Test {
protected:
    // The video's player is opened to the end before playback gets it, so no test has to wait for
    // the video.
    EditPlaybackTest() {
        project.video = trackOf(TrackKind::video, 1, 0, 10);
        project.audio.push_back(trackOf(TrackKind::audio, 2, 0, 10));
        waitForTask(video.open(MediaSource::of("video.mp4")));
        playback.setVideoPlayer(&video);
    }

    // The cast relies on the sound's player being a fake one. Before the first tick there may be
    // no player, hence the ASSERT_TRUE checks in the tests.
    FakeMediaPlayer* sound(int id) { return static_cast<FakeMediaPlayer*>(playback.playerOf(id)); }
    void run(milliseconds by) { time.advance(by); }

    // The order of these members matters: playback is declared last, so it is destroyed first,
    // while the project, the video player and the virtual time it uses still exist.
    VirtualTime time;
    FakeMediaPlayers players;
    FakeMediaPlayer video{{.length = seconds(10), .videoSize = QSize(64, 48)}};
    EditProject project;
    EditPlayback playback{project};
};

}  // namespace

// The seek leaves 0.03 s of a 10 s project, less than one tick, so play begins again at 0 and the
// first tick positions both players at 0.04.
TEST_F(EditPlaybackTest, StartsEveryPlayerOnceAndAgainFromTheOriginAtTheEnd) {
    playback.seek(9.97);
    playback.play();
    EXPECT_DOUBLE_EQ(playback.playhead(), 0);
    run(milliseconds(40));
    ASSERT_TRUE(sound(2));
    EXPECT_EQ(sound(2)->seeks(), (std::vector<std::chrono::microseconds>{milliseconds(40)}));
    EXPECT_EQ(sound(2)->plays(), 1);
    EXPECT_FALSE(sound(2)->looping());
    EXPECT_EQ(video.plays(), 1);
    EXPECT_EQ(video.seeks().back(), milliseconds(40));

    // A steady pass positions nobody again.
    const size_t videoSeeks = video.seeks().size();
    run(seconds(2));
    EXPECT_EQ(sound(2)->plays(), 1);
    EXPECT_EQ(sound(2)->seeks().size(), 1u);
    EXPECT_EQ(video.seeks().size(), videoSeeks);
    EXPECT_EQ(video.plays(), 1);
    EXPECT_EQ(sound(2)->pauses(), 0);
}

// A tick that falls inside a cut must jump to its end, and go on if another cut begins there. The
// second case lists its cuts in reverse, so the landing at 6 cannot depend on their stored order.
TEST_F(EditPlaybackTest, PassesOneOrMoreAdjoiningCutsInOneTick) {
    struct Case {
        std::vector<TrimSection> cuts;
        double landing;
    };
    for (const Case& c : {Case{{{4, 5}}, 5}, Case{{{5, 6}, {4, 5}}, 6}}) {
        project.cuts = c.cuts;
        playback.seek(3.9);
        playback.play();
        // Two ticks bring the playhead from 3.9 to 3.98, just short of the first cut.
        run(milliseconds(80));
        const int pausesBefore = sound(2)->pauses();
        const int videoPausesBefore = video.pauses();
        run(milliseconds(40));  // the tick at 4.02 lands past the cuts
        EXPECT_NEAR(playback.playhead(), c.landing, 0.001);
        EXPECT_GT(sound(2)->pauses(), pausesBefore);
        EXPECT_GT(video.pauses(), videoPausesBefore);
        EXPECT_EQ(sound(2)->seeks().back(), milliseconds(qint64(c.landing * 1000)));
        EXPECT_EQ(video.seeks().back(), milliseconds(qint64(c.landing * 1000)));
        EXPECT_TRUE(sound(2)->isPlaying());
        playback.stop();
    }
}

// The 10 s sound is extended to 30 s and so repeats. At 25 s it is 5 s into its third round, and
// one tick later the player is placed at 5.04. The track's volume of 1.6 reaches the player as 1.
TEST_F(EditPlaybackTest, LoopedSoundStartsAtItsOffsetAfterASeek) {
    project.audio[0].extendedTo = 30;
    project.audio[0].volume = 1.6;
    playback.play();
    run(milliseconds(40));
    playback.seek(25);
    EXPECT_TRUE(playback.playing());
    run(milliseconds(40));
    EXPECT_EQ(sound(2)->seeks().back(), milliseconds(5040));
    EXPECT_TRUE(sound(2)->looping());
    EXPECT_DOUBLE_EQ(sound(2)->volume(), 1);
}

// A video extended from 5 to 8 s is not looped like a sound: its player pauses near the end of the
// file and is not started again for the rest of its span. The trimmed sound pauses once, after 6
// s.
TEST_F(EditPlaybackTest, ExtendedVideoAndTrimmedSoundPauseOnTime) {
    project.video->length = 5;
    project.video->extendedTo = 8;
    project.audio[0].trimmedTo = 6;
    playback.seek(4.8);
    playback.play();
    run(milliseconds(40));
    EXPECT_TRUE(video.isPlaying());
    run(milliseconds(160));  // 5.0: past 4.95
    EXPECT_FALSE(video.isPlaying());
    const int videoPlays = video.plays();
    run(milliseconds(1200));  // 6.2: the trimmed sound has ended
    EXPECT_FALSE(sound(2)->isPlaying());
    EXPECT_EQ(sound(2)->pauses(), 1);
    run(milliseconds(2000));  // 8.2: the playhead left the video's span
    EXPECT_EQ(video.plays(), videoPlays);
    EXPECT_FALSE(video.isPlaying());
}

TEST_F(EditPlaybackTest, SeeksAndTheEnd) {
    project.audio[0].start = 2;  // the project runs from 0 to 12
    playback.play();
    run(milliseconds(120));
    playback.seek(7);
    EXPECT_TRUE(playback.playing());
    // The video is positioned by the seek itself, without waiting for a tick. The sound follows on
    // the next one, at 7.04 less its start of 2, which is 5.04.
    EXPECT_EQ(video.seeks().back(), milliseconds(7000));
    run(milliseconds(40));
    EXPECT_NEAR(playback.playhead(), 7.04, 1e-9);
    EXPECT_EQ(sound(2)->seeks().back(), milliseconds(5040));

    playback.stop();
    // A seek before the origin is held at the origin.
    playback.seek(-3);
    EXPECT_FALSE(playback.playing());
    EXPECT_DOUBLE_EQ(playback.playhead(), 0);

    playback.seek(11.5);
    playback.play();
    // From 11.5, 600 ms would reach 12.1; playback stops and leaves the playhead exactly at the
    // end.
    run(milliseconds(600));
    EXPECT_FALSE(playback.playing());
    EXPECT_DOUBLE_EQ(playback.playhead(), 12);
    EXPECT_FALSE(video.isPlaying());
    EXPECT_FALSE(sound(2)->isPlaying());
}

// The fixture always holds tracks, so this test builds its own empty project.
TEST(EditPlayback, EmptyProjectDoesNotPlay) {
    VirtualTime time;
    EditProject project;
    EditPlayback playback(project);
    playback.play();
    EXPECT_FALSE(playback.playing());
}

TEST_F(EditPlaybackTest, ASoundThatOpensLateStartsOnlyWhileStillWanted) {
    // This is set before play because the sound's player is created on the first tick.
    players.next.openTime = milliseconds(200);
    playback.play();
    run(milliseconds(40));  // the sound's player opens
    ASSERT_TRUE(sound(2));
    playback.stop();
    // The opening finishes long after stop. The player is then ready but must be neither
    // positioned nor started.
    run(milliseconds(400));
    EXPECT_TRUE(sound(2)->isInitialised());
    EXPECT_FALSE(sound(2)->isPlaying());
    EXPECT_TRUE(sound(2)->seeks().empty());

    playback.play();
    run(milliseconds(40));
    EXPECT_TRUE(sound(2)->isPlaying());
    EXPECT_EQ(sound(2)->seeks().back(), milliseconds(80));  // stopping kept the playhead at 0.04
}
