#include "toolkit_core/src/tasks.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// What a caller of a task saw, so tests can look while virtual time stands still.
template <typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    QString error;
};

template <typename T>
QCoro::Task<> watch(QCoro::Task<T> task, Outcome<T>& out) {
    try {
        out.value = co_await task;
    } catch (const std::exception& error) {
        out.error = QString::fromUtf8(error.what());
    }
    out.done = true;
}

QCoro::Task<> watchVoid(QCoro::Task<> task, Outcome<bool>& out) {
    try {
        co_await task;
        out.value = true;
    } catch (const std::exception& error) {
        out.error = QString::fromUtf8(error.what());
    }
    out.done = true;
}

QCoro::Task<int> valueAfter(std::chrono::milliseconds wait, int value) {
    co_await delay(wait);
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds wait, const char* message) {
    co_await delay(wait);
    throw std::runtime_error(message);
}

}  // namespace

TEST(Tasks, StartTaskLogsAFailureWithItsArea) {
    VirtualTime time;
    DebugLineCapture lines;
    startTask("sync", [] () -> QCoro::Task<> { co_await failAfter(0ms, "at once"); }());
    startTask("later", [] () -> QCoro::Task<> { co_await failAfter(2s, "gave up"); }());
    startTask("fine", [] () -> QCoro::Task<> { co_await valueAfter(1s, 1); }());
    time.advance(1s);
    EXPECT_EQ(lines.lines(), QStringList({"sync: at once"}));
    time.advance(1s);
    EXPECT_EQ(lines.lines(), QStringList({"sync: at once", "later: gave up"}));
}

TEST(Tasks, CompletionResumesEveryWaiterWithTheValueOrFailure) {
    Completion<int> answer;
    Outcome<int> first, second;
    watch(answer.wait(), first);
    watch(answer.wait(), second);
    EXPECT_FALSE(first.done);
    EXPECT_TRUE(answer.complete(42));
    EXPECT_FALSE(answer.complete(7));
    Outcome<int> late;
    watch(answer.wait(), late);
    for (const auto* out : {&first, &second, &late}) {
        EXPECT_TRUE(out->done);
        EXPECT_EQ(out->value, 42);
    }

    // A value that a move would empty reaches every waiter whole.
    Completion<QString> words;
    Outcome<QString> firstWords, secondWords;
    watch(words.wait(), firstWords);
    watch(words.wait(), secondWords);
    words.complete(QStringLiteral("hello there"));
    EXPECT_EQ(firstWords.value, "hello there");
    EXPECT_EQ(secondWords.value, "hello there");

    Completion<> ready;
    Outcome<bool> a, b;
    watchVoid(ready.wait(), a);
    watchVoid(ready.wait(), b);
    ready.fail(std::make_exception_ptr(std::runtime_error("no network")));
    EXPECT_EQ(a.error, "no network");
    EXPECT_EQ(b.error, "no network");
}

TEST(Tasks, CompletionTimeLimitThrowsAtTheLimitNotBefore) {
    VirtualTime time;
    Completion<int> answer;
    Outcome<int> limited, patient;
    watch(answer.wait(3s), limited);
    watch(answer.wait(), patient);
    time.advance(2999ms);
    EXPECT_FALSE(limited.done);
    time.advance(1ms);
    EXPECT_TRUE(limited.done);
    EXPECT_EQ(limited.error, "no answer within 3000 ms");
    // The late value still reaches the one waiting without a limit.
    answer.complete(5);
    EXPECT_EQ(patient.value, 5);

    Completion<int> quick;
    Outcome<int> inTime;
    watch(quick.wait(3s), inTime);
    quick.complete(9);
    EXPECT_EQ(inTime.value, 9);
    EXPECT_EQ(time.pendingWakes(), 0);
}

TEST(Tasks, DroppedCompletionFailsItsWaiters) {
    Outcome<int> out;
    {
        Completion<int> answer;
        watch(answer.wait(), out);
    }
    EXPECT_TRUE(out.done);
    EXPECT_FALSE(out.value);
    EXPECT_FALSE(out.error.isEmpty());
}

TEST(Tasks, SharedRunRunsOnceForCallersThatArriveWhileItRuns) {
    VirtualTime time;
    int runs = 0;
    auto work = [&]() -> QCoro::Task<int> {
        ++runs;
        co_return co_await valueAfter(1s, runs * 10);
    };
    SharedRun<int> shared;
    Outcome<int> a, b, c;
    watch(shared.run(work), a);
    watch(shared.run(work), b);
    EXPECT_TRUE(shared.isRunning());
    time.advance(1s);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a.value, 10);
    EXPECT_EQ(b.value, 10);
    watch(shared.run(work), c);  // after the run: runs again, nothing kept
    time.advance(1s);
    EXPECT_EQ(c.value, 20);

    SharedRun<int> kept(true);
    Outcome<int> first, later;
    watch(kept.run(work), first);
    time.advance(1s);
    watch(kept.run(work), later);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(later.value, 30);
    kept.reset();
    Outcome<int> fresh;
    watch(kept.run(work), fresh);
    time.advance(1s);
    EXPECT_EQ(fresh.value, 40);
}

TEST(Tasks, SharedRunSharesAFailureButDoesNotKeepIt) {
    VirtualTime time;
    int runs = 0;
    auto work = [&]() -> QCoro::Task<int> {
        if (++runs == 1) co_return co_await failAfter(1s, "offline");
        co_return 3;
    };
    SharedRun<int> shared(true);
    Outcome<int> a, b, retry;
    watch(shared.run(work), a);
    watch(shared.run(work), b);
    time.advance(1s);
    EXPECT_EQ(a.error, "offline");
    EXPECT_EQ(b.error, "offline");
    watch(shared.run(work), retry);
    EXPECT_EQ(retry.value, 3);
    EXPECT_EQ(runs, 2);
}

TEST(Tasks, SerialQueueRunsWorkOneAfterAnotherAndSurvivesFailures) {
    VirtualTime time;
    SerialQueue queue;
    QStringList log;
    auto step = [&](QString name, std::chrono::milliseconds wait, bool fails) {
        return [&log, name, wait, fails]() -> QCoro::Task<int> {
            log << name + " start";
            co_await delay(wait);
            log << name + " end";
            if (fails) throw std::runtime_error("step failed");
            co_return int(wait.count());
        };
    };
    Outcome<int> slow, broken, quick;
    watch(queue.submit<int>(step("slow", 3s, false)), slow);
    watch(queue.submit<int>(step("broken", 1s, true)), broken);
    watch(queue.submit<int>(step("quick", 10ms, false)), quick);
    EXPECT_FALSE(queue.isIdle());
    time.advance(10s);
    EXPECT_EQ(log, QStringList({"slow start", "slow end", "broken start", "broken end", "quick start", "quick end"}));
    EXPECT_EQ(slow.value, 3000);
    EXPECT_EQ(broken.error, "step failed");
    EXPECT_EQ(quick.value, 10);
    EXPECT_TRUE(queue.isIdle());
    EXPECT_EQ(Clock::nowUtc(), VirtualTime::defaultStart.plusSeconds(10));
}
