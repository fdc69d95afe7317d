#include "toolkit_core/src/clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

TEST(Clock, RealTimeFollowsTheSystemClock) {
    ASSERT_FALSE(Clock::isVirtual());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Timestamp now = Clock::nowUtc();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(now.millis(), before);
    EXPECT_LE(now.millis(), after);
    EXPECT_EQ(Clock::nowLocal().timeSpec(), Qt::LocalTime);
    EXPECT_LE(std::abs(Clock::nowLocal().toMSecsSinceEpoch() - now.millis()), 1000);
}

TEST(Clock, VirtualTimeStandsStillUntilAdvanced) {
    {
        VirtualTime time;
        EXPECT_TRUE(Clock::isVirtual());
        EXPECT_EQ(Clock::nowUtc(), VirtualTime::defaultStart);
        EXPECT_EQ(Clock::nowUtc().toUtc().toString(Qt::ISODate), "2024-01-01T00:00:00Z");
        time.advance(1500us);
        EXPECT_EQ(Clock::nowUtc(), VirtualTime::defaultStart.plusMicros(1500));
        time.advance(2h);
        EXPECT_EQ(Clock::nowUtc(), VirtualTime::defaultStart.plusMicros(1500).plusSeconds(7200));
        EXPECT_EQ(Clock::nowLocal(), Clock::nowUtc().toLocal());
    }
    EXPECT_FALSE(Clock::isVirtual());
}

TEST(Clock, VirtualTimeStartsWhereTold) {
    const Timestamp start = Timestamp::fromMicros(1700000000123456);
    VirtualTime time(start);
    EXPECT_EQ(Clock::nowUtc().micros(), 1700000000123456);
    EXPECT_THROW(VirtualTime second, std::logic_error);
    EXPECT_EQ(VirtualTime::current(), &time);
}
