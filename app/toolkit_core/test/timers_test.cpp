/*
 * Runs timers and coroutine delays against a virtual clock, so that hours or days of schedule are
 * stepped through by calls to advance. Callbacks write down the second at which they ran, and the
 * tests compare those records with the expected instants. A VirtualTime has to exist before a
 * timer is set on it. The last test has none alive and waits on the real event loop.
 */
#include "toolkit_core/src/timers.h"

#include "toolkit_core/src/clock.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// Seconds since the virtual start, as the tests read instants.
qint64 secondsIn() { return (Clock::nowUtc().micros() - VirtualTime::defaultStart.micros()) / 1000000; }

}  // namespace

TEST(Timers, VirtualTimeFiresEachTimerAtItsOwnInstantWithoutWaiting) {
    VirtualTime time;
    std::vector<std::pair<QString, qint64>> fired;
    Timer five = Timer::singleShot(5s, [&] { fired.emplace_back("5s", secondsIn()); });
    Timer ten = Timer::singleShot(10s, [&] { fired.emplace_back("10s", secondsIn()); });
    Timer every90 = Timer::periodic(90s, [&] { fired.emplace_back("90s", secondsIn()); });

    // Four seconds stop short of the earliest timer, and the next 296 bring the total to 300. The
    // 90 s timer fires at 90, 180 and 270; its fourth turn, at 360, lies beyond the advance.
    time.advance(4s);
    EXPECT_TRUE(fired.empty());
    time.advance(296s);
    const std::vector<std::pair<QString, qint64>> expected{
        {"5s", 5}, {"10s", 10}, {"90s", 90}, {"90s", 180}, {"90s", 270}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(secondsIn(), 300);
    EXPECT_FALSE(five.isActive());
    EXPECT_TRUE(every90.isActive());
}

TEST(Timers, SameInstantKeepsTheOrderTheyWereSet) {
    VirtualTime time;
    QString order;
    Timer b = Timer::singleShot(2s, [&] { order += "b"; });
    Timer a = Timer::singleShot(1s, [&] { order += "a"; });
    Timer c = Timer::singleShot(2s, [&] { order += "c"; });
    // Due time comes first and setting order only breaks ties: "a" is due at 1 s although it was
    // set second, while "b" and "c" share 2 s and run as they were set.
    time.advance(2s);
    EXPECT_EQ(order, "abc");
}

TEST(Timers, CancelDestroyAndContextStopTheTimer) {
    VirtualTime time;
    int cancelled = 0, destroyed = 0, selfCancelled = 0, withContext = 0;
    Timer one = Timer::singleShot(1s, [&] { ++cancelled; });
    one.cancel();
    EXPECT_FALSE(one.isActive());
    { Timer gone = Timer::singleShot(1s, [&] { ++destroyed; }); }
    Timer self;
    // The callback captures the variable by reference, so self is declared before it is assigned.
    // It cancels itself inside its second call, at 2 s, and the ten seconds that follow must not
    // raise the count to three.
    self = Timer::periodic(1s, [&] {
        if (++selfCancelled == 2) self.cancel();
    });
    auto context = std::make_unique<QObject>();
    Timer watched = Timer::periodic(1s, [&] { ++withContext; }, context.get());
    time.advance(1s);
    // By now the watched timer has fired once, at 1 s. Destroying its context must stop it without
    // a cancel call.
    context.reset();
    EXPECT_FALSE(watched.isActive());
    time.advance(10s);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(selfCancelled, 2);
    EXPECT_EQ(withContext, 1);
    // A stopped timer must not leave a wake behind either, whichever way it was stopped.
    EXPECT_EQ(time.pendingWakes(), 0);
}

TEST(Timers, CallbackMayDestroyItsOwnTimer) {
    VirtualTime time;
    auto timer = std::make_unique<Timer>();
    int calls = 0;
    *timer = Timer::periodic(1s, [&, alive = std::make_shared<int>(7)] {
        timer.reset();
        calls += *alive;  // the callback's captures outlive the Timer that owned them
    });
    time.advance(5s);
    // One call adds the captured 7; a second firing within the five seconds would make it 14.
    EXPECT_EQ(calls, 7);
}

TEST(Timers, EventLoopRunsBetweenTimersSoQueuedWorkCanSetTheNext) {
    VirtualTime time;
    QObject receiver;
    std::vector<qint64> fired;
    // Both live outside the callbacks, because a Timer local to the queued call would be
    // destroyed, and so stopped, as that call returned.
    Timer first, second;
    first = Timer::singleShot(1s, [&] {
        fired.push_back(secondsIn());
        QMetaObject::invokeMethod(&receiver, [&] {
            second = Timer::singleShot(1s, [&] { fired.push_back(secondsIn()); });
        }, Qt::QueuedConnection);
    });
    Timer later = Timer::singleShot(5s, [&] { fired.push_back(secondsIn()); });
    // The queued call has to run between the timers at 1 s and 5 s. Were it left until after the 5
    // s one, the second timer could not fire at 2.
    time.advance(10s);
    EXPECT_EQ(fired, (std::vector<qint64>{1, 2, 5}));
}

TEST(Timers, VirtualTimersDieWithTheirVirtualTime) {
    Timer timer;
    {
        VirtualTime time;
        timer = Timer::singleShot(1s, [] {});
        EXPECT_TRUE(timer.isActive());
    }
    EXPECT_FALSE(timer.isActive());
    VirtualTime next;
    // Passes the old timer's due time on a new virtual clock, which must not bring it back.
    next.advance(2s);
    EXPECT_FALSE(timer.isActive());
}

namespace {

// A retry schedule of doubling waits, from one minute up to a day, for a week.
QCoro::Task<> retryForAWeek(std::vector<qint64>& attempts) {
    auto wait = std::chrono::milliseconds(1min);
    // Tested before each wait, so a wait begun inside the week still ends in an attempt after it.
    while (secondsIn() < 7 * 24 * 3600) {
        co_await delay(wait);
        attempts.push_back(secondsIn());
        wait = std::min<std::chrono::milliseconds>(wait * 2, 24h);
    }
}

}  // namespace

TEST(Timers, DelayStepsThroughAWeekOfRetriesInMilliseconds) {
    VirtualTime time;
    std::vector<qint64> attempts;
    auto task = retryForAWeek(attempts);
    time.advance(std::chrono::days(7));
    // 60 s doubling to 61 440 s (eleven attempts, ending at 122 820 s), then one a day.
    ASSERT_EQ(attempts.size(), 16u);
    EXPECT_EQ(attempts[0], 60);
    EXPECT_EQ(attempts[1], 180);
    EXPECT_EQ(attempts[10], 122820);
    EXPECT_EQ(attempts.back(), 122820 + 5 * 86400);
    // The sixteenth attempt came at 554 820 s, short of the week's 604 800, so the task is in one
    // more day's wait, ending at 641 220 s.
    EXPECT_FALSE(task.isReady());
    time.advance(24h);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(attempts.back(), 122820 + 6 * 86400);
}

TEST(Timers, RealTimeRunsOnQTimer) {
    ASSERT_FALSE(Clock::isVirtual());
    int calls = 0;
    Timer timer = Timer::periodic(1ms, [&] { ++calls; });
    // The wait runs the event loop, which QTimer needs to fire; 30 seconds is only the upper
    // limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 2; }, 30'000));  // ends as soon as it holds
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    QCoro::waitFor(delay(1ms));
}
