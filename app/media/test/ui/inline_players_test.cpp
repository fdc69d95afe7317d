// The inline players on fake players on the virtual clock: one plays at a time, chains play on
// in their order, the speed button, the video's rest before its end and its button layouts.
#include "media/src/fake_media_player.h"
#include "media/src/ui/audio_bar.h"
#include "media/src/ui/inline_audio.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/video_controls.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"

#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The source is taken by value, so it lives in the coroutine's own frame and a loader may pass a
// temporary.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> source) { co_return source; }

// Members are destroyed in reverse order: the page and the players' views on it go first, while
// the fake players and the virtual clock they were built on still exist. Keep the page declared
// after them.
class InlinePlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.resize(420, 800);
        new QVBoxLayout(&page);
        page.show();
    }

    // The chain is passed as a bare address that only marks which players belong together, and
    // null means the player stands alone. The loader keeps its own copy of the source because it
    // runs after this call has returned. The page owns the new player.
    InlineAudio* audio(QString source, const void* chain = nullptr, qint64 order = 0, bool speeds = false) {
        auto* player = new InlineAudio({.load = [source] { return answer(source); },
                                        .label = "Voice note",
                                        .speeds = speeds,
                                        .chain = chain,
                                        .order = order},
                                       &page);
        page.layout()->addWidget(player);
        // The page is already visible, so a child added now is not shown at once by itself.
        player->show();
        return player;
    }

    // The cast holds because the fixture's fake players are in place for the whole test. The view
    // has no player until it was started and its loader has answered, so call this only after
    // waiting for that.
    FakeMediaPlayer* playerOf(InlineAudio* view) { return static_cast<FakeMediaPlayer*>(view->player()); }

    VirtualTime time;
    AnimationsOff still;
    // A player takes its length, size or failure from the "next" settings, so a test that wants
    // others changes them before the view makes its player. The two seconds here apply to the
    // tests that leave them alone.
    FakeMediaPlayers players{{.length = seconds(2)}};
    QWidget page;
    ScreenProbe probe{&page};
};

TEST_F(InlinePlayersTest, StartingASecondPlayerPausesTheFirst) {
    InlineAudio* first = audio("/sounds/one.m4a");
    InlineAudio* second = audio("/sounds/two.m4a");
    first->toggle();
    // Toggling first runs the loader and only then plays, so the test waits for the playing state
    // instead of checking it straight away.
    ASSERT_TRUE(probe.waitFor([&] { return first->isPlaying(); }));
    second->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return second->isPlaying(); }));
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(playerOf(first)->pauses(), 1);

    // Pausing and starting the same player again stops nothing else.
    second->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return !second->isPlaying(); }));
    second->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return second->isPlaying(); }));
    // The first player was already paused when the second one started again. A count of 2 would
    // mean that it had been paused once more for nothing.
    EXPECT_EQ(playerOf(first)->pauses(), 1);
    EXPECT_EQ(playerOf(first)->source()->address, "/sounds/one.m4a");
    EXPECT_EQ(playerOf(first)->source()->kind, MediaSource::Kind::localFile);
}

TEST_F(InlinePlayersTest, AChainPlaysOnInItsOrderAndStops) {
    // Only the address of this variable matters, as the key that the three players share; its
    // value is not read.
    int chat = 0;
    InlineAudio* five = audio("/sounds/5.m4a", &chat, 5);
    InlineAudio* nine = audio("/sounds/9.m4a", &chat, 9);
    InlineAudio* seven = audio("/sounds/7.m4a", &chat, 7);
    // Its order of 6 would fall between 5 and 7, so it would be started by a chain that looked at
    // the order alone. Without a chain key it has to stay silent.
    InlineAudio* unchained = audio("/sounds/u.m4a", nullptr, 6);
    std::vector<InlineAudio*> started;
    five->toggle();
    // Three sounds of two seconds each need the third to start after about four seconds, and 800
    // steps of 10 ms allow eight. A view is recorded when it differs from the last one recorded,
    // so one that plays over many steps is listed once.
    for (int step = 0; step < 800 && started.size() < 3; ++step) {
        time.advance(milliseconds(10));
        for (InlineAudio* view : {five, seven, nine})
            if (view->isPlaying() && (started.empty() || started.back() != view)) started.push_back(view);
    }
    EXPECT_EQ(started, (std::vector<InlineAudio*>{five, seven, nine}));
    // Three seconds outlast the two-second sound that started last, so the chain has reached its
    // end and has nothing left to start.
    time.advance(seconds(3));
    for (InlineAudio* view : {five, seven, nine, unchained}) EXPECT_FALSE(view->isPlaying());
    // No player at all, not merely a stopped one: its loader's answer was never turned into a
    // player.
    EXPECT_EQ(unchained->player(), nullptr);
    // After it finished the position is back at the start.
    EXPECT_EQ(five->bar()->slider()->value(), 0);
}

TEST_F(InlinePlayersTest, SpeedButtonCyclesAndASpeedChosenEarlyIsUsedAtStart) {
    InlineAudio* view = audio("http://127.0.0.1/sound.m4a", nullptr, 0, true);
    QStringList labels;
    // Six clicks make one full round from 1×: up to 2×, over to 0.75×, and back to 1×.
    for (int i = 0; i < 6; ++i) {
        view->speedButton()->click();
        labels << view->speedButton()->text();
    }
    EXPECT_EQ(labels, QStringList({"1.25×", "1.5×", "1.75×", "2×", "0.75×", "1×"}));
    // A seventh click chooses 1.25× while there is no player yet, so the view has to remember the
    // speed and hand it to the player that the toggle makes.
    view->speedButton()->click();
    view->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return view->isPlaying(); }));
    EXPECT_EQ(playerOf(view)->rate(), 1.25);
    EXPECT_EQ(playerOf(view)->source()->kind, MediaSource::Kind::network);
}

TEST_F(InlinePlayersTest, ASoundOfLengthZeroShowsItsLabelAndADisabledSlider) {
    players.next.length = seconds(0);
    InlineAudio* view = audio("/sounds/empty.m4a");
    view->toggle();
    // The player is tested for null first, because the condition is also polled before the loader
    // has answered.
    ASSERT_TRUE(probe.waitFor([&] { return view->player() && view->player()->isInitialised(); }));
    EXPECT_EQ(view->bar()->text(), "Voice note");
    EXPECT_FALSE(view->bar()->slider()->isEnabled());
}

TEST_F(InlinePlayersTest, LoaderFailuresShowUnderTheBarAndNothingStaysLoading) {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception therefore travels in the task and surfaces when that is awaited, not out of the
    // call itself.
    auto* failing = new InlineAudio({.load = []() -> QCoro::Task<std::optional<QString>> {
                                         throw std::runtime_error("no such file");
                                         co_return std::nullopt;
                                     }},
                                    &page);
    failing->show();
    failing->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return failing->error().has_value(); }));
    EXPECT_EQ(failing->bar()->text(), "Could not play it: no such file");
    EXPECT_FALSE(failing->isLoading());
    auto* none = new InlineAudio({.load = [] { return answer(std::nullopt); }}, &page);
    none->show();
    none->toggle();
    // An answer of none is no failure: neither a player nor an error appears, so there is no state
    // to wait for and the clock is simply moved on.
    time.advance(milliseconds(50));
    EXPECT_EQ(none->player(), nullptr);
    EXPECT_FALSE(none->error());
}

class InlineVideoTest : public InlinePlayersTest {
protected:
    InlineVideo* video(InlineVideo::Setup setup) {
        auto* view = new InlineVideo(std::move(setup), &page);
        page.layout()->addWidget(view);
        view->show();
        return view;
    }
};

TEST_F(InlineVideoTest, ANonLoopingVideoRestsBeforeItsEndAndReportsItsEndOnce) {
    players.next = {.length = seconds(1), .videoSize = QSize(640, 360)};
    int ended = 0;
    int firstPlays = 0;
    InlineVideo* view = video({.load = [] { return answer(QString("/videos/clip.mp4")); },
                               .width = 320,
                               .onEnded = [&] { ++ended; },
                               .onFirstPlay = [&] { ++firstPlays; }});
    probe.click("Play video", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return view->controller() && view->controller()->isPlaying(); }));
    auto* player = static_cast<FakeMediaPlayer*>(view->controller());
    // 1100 ms would carry the player past its whole length of 1000 ms. It is stopped at 900 ms
    // instead, 100 ms before the end, and that stop is what counts as the end.
    time.advance(milliseconds(1100));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->position(), milliseconds(900));
    EXPECT_EQ(ended, 1);

    // Playing again starts from the beginning; its end does not report again.
    view->toggle();
    // The player still rests at 900 ms here, so the view has to seek to zero before it plays, or
    // only the tail would be heard and seen.
    EXPECT_EQ(player->seeks().back(), milliseconds(0));
    time.advance(milliseconds(1100));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(firstPlays, 1);
    EXPECT_EQ(player->position(), milliseconds(900));
}

TEST_F(InlineVideoTest, ButtonsSeekMuteAndShowTheTimes) {
    players.next = {.length = seconds(60), .videoSize = QSize(640, 360)};
    // With preload the player is made without a click, so the test waits for a controller and not
    // for playback.
    InlineVideo* view = video({.load = [] { return answer(QString("/videos/clip.mp4")); }, .width = 400, .preload = true});
    ASSERT_TRUE(probe.waitFor([&] { return view->controller() != nullptr; }));
    auto* player = static_cast<FakeMediaPlayer*>(view->controller());
    EXPECT_FALSE(player->isPlaying());  // prepared, not started
    probe.click("Forward 5 seconds", QAccessible::Button);
    EXPECT_EQ(player->seeks().back(), seconds(5));
    probe.click("Back 5 seconds", QAccessible::Button);
    // The first step back goes from 5 seconds to 0; the second would reach minus 5 and is held at
    // 0.
    probe.click("Back 5 seconds", QAccessible::Button);
    EXPECT_EQ(player->seeks().back(), seconds(0));
    probe.click("Mute", QAccessible::Button);
    EXPECT_EQ(player->volume(), 0);
    EXPECT_TRUE(probe.find("Sound on", QAccessible::Button));
    EXPECT_EQ(view->controls()->times(), "0:00 / 1:00");
}

TEST_F(InlineVideoTest, ControlsLayOutTheButtonsThatFit) {
    players.next = {.length = seconds(60), .videoSize = QSize(640, 360)};
    InlineVideo* view = video({.load = [] { return answer(QString("/videos/clip.mp4")); }, .width = 400, .preload = true});
    ASSERT_TRUE(probe.waitFor([&] { return view->controls() != nullptr; }));
    VideoControls* controls = view->controls();
    struct Case {
        int width;
        bool oneRow;
        int shown;
    };
    // At 296 pixels all five buttons fit in one row. Six pixels less still shows five, but no
    // longer in one row, and 150 pixels leaves room for three. The narrowest case stays last
    // because the checks after the loop look at its layout.
    for (const Case& c : std::vector<Case>{{296, true, 5}, {290, false, 5}, {150, false, 3}}) {
        controls->setFixedWidth(c.width);
        // The height depends on how the buttons are arranged at this width, so it is worked out
        // anew for each case.
        controls->resize(c.width, controls->heightForWidth(c.width));
        EXPECT_EQ(controls->shownLayout().oneRow, c.oneRow) << c.width;
        // Visibility is asked relative to the controls, which counts the buttons that the layout
        // did not hide, whether or not the controls themselves are on screen.
        int shown = 0;
        for (VideoButton which : {VideoButton::back, VideoButton::play, VideoButton::forward, VideoButton::mute,
                                  VideoButton::fullScreen})
            shown += controls->button(which)->isVisibleTo(controls) ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.width;
    }
    EXPECT_TRUE(controls->button(VideoButton::fullScreen)->isVisibleTo(controls));
    EXPECT_FALSE(controls->button(VideoButton::back)->isVisibleTo(controls));
}

TEST_F(InlineVideoTest, ALoaderAnsweringNoneLeavesThePlainPlaceholder) {
    InlineVideo* view = video({.load = [] { return answer(std::nullopt); }, .label = "Their video", .width = 220});
    probe.click("Play video", QAccessible::Button);
    time.advance(milliseconds(50));
    EXPECT_EQ(view->controller(), nullptr);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->placeholderText(), "Their video");

    // The first view never made a player, so this setting reaches the second view's player alone.
    players.next.failure = "unsupported format";
    InlineVideo* broken = video({.load = [] { return answer(QString("/videos/bad.mp4")); }, .width = 220});
    // The first view is still on the page, so the button is taken from this view and not looked up
    // by its name.
    broken->placeholderButton()->click();
    ASSERT_TRUE(probe.waitFor([&] { return broken->error().has_value(); }));
    EXPECT_EQ(broken->placeholderText(), "Could not play it: unsupported format");
}

TEST_F(InlineVideoTest, AVideoAndASoundStopEachOther) {
    // Thirty seconds keep the video far from its own end, so that a stop right after the sound
    // starts is the sound's doing.
    players.next = {.length = seconds(30), .videoSize = QSize(640, 360)};
    InlineVideo* view = video({.load = [] { return answer(QString("/videos/clip.mp4")); }, .width = 320, .autoplay = true});
    ASSERT_TRUE(probe.waitFor([&] { return view->controller() && view->controller()->isPlaying(); }));
    InlineAudio* sound = audio("/sounds/one.m4a");
    sound->toggle();
    ASSERT_TRUE(probe.waitFor([&] { return sound->isPlaying(); }));
    EXPECT_FALSE(view->controller()->isPlaying());
}

}  // namespace
