// The current and average speed on the virtual clock: ignored late fixes, stale fixes, jitter
// inside the accuracy circles, and a step that starts before the minute counting in part.
#include "places/src/moving_speed.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// About 1.11 m of latitude per 0.00001 degree.
constexpr double kMetresPerDegree = 6378137.0 * M_PI / 180.0;

class MovingSpeedTest : public ::testing::Test {
protected:
    // A fix `secondsAgo` before now, `north` metres north of the start.
    LocationFix at(double secondsAgo, double north, std::optional<double> accuracy = std::nullopt,
                   std::optional<double> speed = std::nullopt) {
        LocationFix fix;
        fix.latitude = 10 + north / kMetresPerDegree;
        fix.longitude = 20;
        fix.accuracy = accuracy;
        fix.speed = speed;
        fix.at = Clock::nowUtc().plusMillis(qint64(-secondsAgo * 1000));
        return fix;
    }

    VirtualTime clock;
    MovingSpeed speed;
};

TEST_F(MovingSpeedTest, CurrentSpeed) {
    EXPECT_FALSE(speed.current());
    speed.add(at(0, 0));
    EXPECT_FALSE(speed.current());  // one fix without a speed of its own

    speed.add(at(0, 10));  // not after the newest: ignored
    speed.add(at(-0.5, 10));
    EXPECT_FALSE(speed.current());  // under a second apart
    clock.advance(5s);
    speed.add(at(0, 19));  // 9 m in 4.5 s
    EXPECT_NEAR(*speed.current(), 2.0, 0.01);

    speed.add(at(-5, 30, std::nullopt, 7.0));
    EXPECT_EQ(speed.current(), 7.0);
    clock.advance(51s);  // the newest fix is now 46 s old
    EXPECT_EQ(speed.current(), 0.0);
}

TEST_F(MovingSpeedTest, JitterInsideTheAccuracyIsNoMovement) {
    struct Case {
        double accuracy;
        double expected;
    };
    for (const Case c : {Case{20, 0}, Case{5, 2}}) {
        MovingSpeed fresh;
        fresh.add(at(5, 0, c.accuracy));
        fresh.add(at(0, 10, c.accuracy));
        EXPECT_NEAR(*fresh.current(), c.expected, 0.01) << c.accuracy;
    }
}

TEST_F(MovingSpeedTest, AverageNeedsEnoughOfTheMinute) {
    speed.add(at(30, 0));
    EXPECT_FALSE(speed.average());
    clock.advance(30s);
    EXPECT_EQ(speed.average(), 0.0);  // one fix a minute old

    MovingSpeed young;
    young.add(at(4, 0));
    young.add(at(2, 50));
    EXPECT_FALSE(young.average());  // spans only 4 s
}

TEST_F(MovingSpeedTest, AStepIntoTheWindowCountsInPart) {
    // 100 m from 70 s ago to 50 s ago: half the step lies inside the minute.
    speed.add(at(70, 0));
    speed.add(at(50, 100));
    speed.add(at(10, 160));
    const double expected = (100.0 / 2 + 60.0) / 60.0;
    EXPECT_NEAR(*speed.average(), expected, 0.01);

    // Once the second fix lies before the window too, it takes over as the anchor.
    clock.advance(15s);
    EXPECT_NEAR(*speed.average(), (60.0 * 35.0 / 40.0) / 60.0, 0.01);
}

}  // namespace
}  // namespace velto
