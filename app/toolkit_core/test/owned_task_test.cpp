#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/owned_task.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace velto;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> delayedValue(std::chrono::milliseconds wait, int value) {
    co_await delay(wait);
    co_return value;
}

QCoro::Task<int> delayedRefusal(std::chrono::milliseconds wait) {
    co_await delay(wait);
    throw std::runtime_error("refused");
}

// A pass that counts itself and takes one second.
std::function<QCoro::Task<>()> countedSecondPass(int& passes) {
    return [&passes]() -> QCoro::Task<> {
        ++passes;
        co_await delay(1s);
    };
}

}  // namespace

TEST(OwnedTask, EndsWithoutTouchingAnythingOnceItsOwnerIsGone) {
    VirtualTime time;
    DebugLineCapture lines;
    auto owner = std::make_unique<QObject>();
    bool reachedAfterValue = false, reachedAfterFailure = false, caught = false;
    startOwnedTask(owner.get(), "value", [&, o = owner.get()]() -> QCoro::Task<> {
        co_await guarded(o, delayedValue(1s, 7));
        reachedAfterValue = true;
    });
    startOwnedTask(owner.get(), "failure", [&, o = owner.get()]() -> QCoro::Task<> {
        try {
            co_await guarded(o, delayedRefusal(1s));
        } catch (const std::exception&) {
            caught = true;
        }
        reachedAfterFailure = true;
    });
    owner.reset();
    time.advance(2s);
    EXPECT_FALSE(reachedAfterValue);
    EXPECT_FALSE(reachedAfterFailure);
    EXPECT_FALSE(caught);
    EXPECT_TRUE(lines.lines().isEmpty());
}

TEST(OwnedTask, GivesValuesAndLogsFailuresWhileItsOwnerLives) {
    VirtualTime time;
    DebugLineCapture lines;
    QObject owner;
    int got = 0;
    startOwnedTask(&owner, "value", [&]() -> QCoro::Task<> { got = co_await guarded(&owner, delayedValue(1s, 7)); });
    startOwnedTask(&owner, "sync", [&]() -> QCoro::Task<> { co_await guarded(&owner, delayedRefusal(1s)); });
    time.advance(1s);
    EXPECT_EQ(got, 7);
    EXPECT_EQ(lines.lines(), QStringList({"sync: refused"}));
}

TEST(OwnedTask, NothingStartsForAMissingOwner) {
    bool started = false;
    startOwnedTask(nullptr, "none", [&]() -> QCoro::Task<> {
        started = true;
        co_return;
    });
    EXPECT_FALSE(started);
}

TEST(Attempt, GivesTheValueOrTheFailureAndLetsOwnerGoneThrough) {
    VirtualTime time;
    DebugLineCapture lines;
    auto owner = std::make_unique<QObject>();
    std::optional<int> value;
    QString failure;
    bool voidDone = false, reachedAfterOwnerGone = false;
    startOwnedTask(owner.get(), "value", [&]() -> QCoro::Task<> {
        auto attempting = attempt(delayedValue(1s, 7));
        const Attempt<int> got = co_await attempting;
        if (got) value = *got;
    });
    startOwnedTask(owner.get(), "failure", [&]() -> QCoro::Task<> {
        auto attempting = attempt(delayedRefusal(1s));
        const Attempt<int> got = co_await attempting;
        if (!got) failure = errorText(got.failure());
        EXPECT_TRUE(got.failureAs<std::runtime_error>());
        EXPECT_FALSE(got.failureAs<TimeoutException>());
    });
    startOwnedTask(owner.get(), "void", [&]() -> QCoro::Task<> {
        auto attempting = attempt(delay(1s));
        const Attempt<> done = co_await attempting;
        voidDone = bool(done);
    });
    // Work that throws before it gives its task fails the attempt the same way.
    QString thrownBeforeTask;
    startOwnedTask(owner.get(), "maker", [&]() -> QCoro::Task<> {
        auto attempting = attempt([]() -> QCoro::Task<int> { throw std::runtime_error("no task"); });
        const Attempt<int> got = co_await attempting;
        if (!got) thrownBeforeTask = errorText(got.failure());
    });
    time.advance(1s);
    EXPECT_EQ(thrownBeforeTask, QStringLiteral("no task"));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(failure, QStringLiteral("refused"));
    EXPECT_TRUE(voidDone);

    // Whether the awaited work then succeeds or fails, a gone owner ends the caller silently.
    startOwnedTask(owner.get(), "owner gone", [&, o = owner.get()]() -> QCoro::Task<> {
        auto attempting = attempt(guarded(o, delayedValue(1s, 8)));
        co_await attempting;
        reachedAfterOwnerGone = true;
    });
    startOwnedTask(owner.get(), "owner gone", [&, o = owner.get()]() -> QCoro::Task<> {
        auto attempting = attempt(guarded(o, delayedRefusal(1s)));
        co_await attempting;
        reachedAfterOwnerGone = true;
    });
    owner.reset();
    time.advance(1s);
    EXPECT_FALSE(reachedAfterOwnerGone);
    EXPECT_TRUE(lines.lines().isEmpty());
}

TEST(CoalescedRun, CallsDuringAPassAskForExactlyOneMore) {
    VirtualTime time;
    int passes = 0;
    CoalescedRun sync(countedSecondPass(passes));
    int finished = 0;
    auto caller = [&]() -> QCoro::Task<> {
        co_await sync.run();
        ++finished;
    };
    caller();
    EXPECT_EQ(passes, 1);
    caller();
    caller();
    caller();
    EXPECT_EQ(passes, 1);
    time.advance(1s);
    // The first caller's pass is over; the three later ones wait for the one pass after it.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(passes, 2);
    time.advance(1s);
    EXPECT_EQ(finished, 4);
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(sync.isRunning());
}

TEST(CoalescedRun, AFailedPassFailsItsWaitersAndTheNextPassStillRuns) {
    VirtualTime time;
    DebugLineCapture lines;
    int passes = 0;
    CoalescedRun sync([&]() -> QCoro::Task<> {
        ++passes;
        co_await delay(1s);
        if (passes == 1) throw std::runtime_error("first pass failed");
    });
    sync.request("sync");
    sync.request("sync");
    time.advance(2s);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(lines.lines(), QStringList({"sync: first pass failed"}));
}

TEST(CoalescedRun, NoPassStartsAfterItsOwnerWent) {
    VirtualTime time;
    int passes = 0;
    auto sync = std::make_unique<CoalescedRun>(countedSecondPass(passes));
    sync->request("sync");
    sync->request("sync");
    sync.reset();
    time.advance(3s);
    EXPECT_EQ(passes, 1);
}

TEST(CoalescedRun, IdleWaitsForThePassesUnderWayWithoutAskingForOne) {
    VirtualTime time;
    int passes = 0;
    CoalescedRun sync(countedSecondPass(passes));
    bool idle = false;
    auto waiter = [&]() -> QCoro::Task<> {
        co_await sync.idle();
        idle = true;
    };
    waiter();
    EXPECT_TRUE(idle);  // no pass runs
    idle = false;
    sync.request("sync");
    waiter();
    // A pass asked for while the first runs is waited for too.
    sync.request("sync");
    time.advance(1s);
    EXPECT_FALSE(idle);
    time.advance(1s);
    EXPECT_TRUE(idle);
    EXPECT_EQ(passes, 2);
}

TEST(GuardedCallback, RunsWhileItsOwnerLivesAndNotAfter) {
    auto owner = std::make_unique<QObject>();
    QStringList heard;
    auto callback = guardedCallback(owner.get(), [&](const QString& text, int count) {
        heard << text.repeated(count);
        return count;  // a result is dropped
    });
    callback(QStringLiteral("a"), 2);
    owner.reset();
    callback(QStringLiteral("b"), 1);
    EXPECT_EQ(heard, QStringList({"aa"}));
}
