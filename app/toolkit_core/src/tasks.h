#pragma once
// Helpers for work on QCoro tasks (QCoro::Task<T>): a fire-and-forget start that logs a
// failure, a one-shot Completion that several callers await (optionally with a time limit on
// the project clock), SharedRun (run once, share the result) and SerialQueue (work that
// must not interleave).
//
// QCoro 0.8 tasks are eager: calling a coroutine runs it at once up to its first suspension,
// and dropping its Task does not stop it (the coroutine frees itself when it finishes). So a
// Task in hand has already started; helpers that decide when work starts (SharedRun,
// SerialQueue) take a function that makes the task. Awaiting a finished task gives its value
// or rethrows its failure. Resumptions here are synchronous: complete() resumes every waiter
// before it returns.
//
// Two traps on this machine (QCoro 0.8, g++ 12):
// - g++ 12 destroys an aggregate-initialised temporary awaiter twice (`co_await Awaiter{..}`
//   with a shared_ptr member lost a count), so awaiters here are trivially destructible and
//   named. Awaiting a temporary Task (`co_await f()`) showed no such fault under ASan.
// - QCoro::waitFor never returns when the task throws (its loop is not quit); tests that
//   expect a failure watch the task from a coroutine instead.
#include "toolkit_core/src/described_error.h"
#include "toolkit_core/src/qt_containers.h"
#include "toolkit_core/src/timers.h"

#include <QEventLoop>
#include <QString>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace velto {

// A wait that ran past its time limit; the kit's error sentences read it as a time-out.
class TimeoutException : public std::runtime_error, public DescribedError {
public:
    using std::runtime_error::runtime_error;
    bool isTimeout() const override { return true; }
};

// Thrown out of a guarded await (owned_task.h) whose owner is gone; the task starters end
// such a task silently.
struct OwnerGone {};

// Runs `task` to its end without anyone awaiting it; when it throws, writes one debug line
// "<area>: <error>".
void startTask(const QString& area, QCoro::Task<> task);

// Runs `task` to its end on a local event loop and gives its value, or rethrows its failure.
// For programs and tests that have no loop running around the call (QCoro 0.8's own waitFor
// never returns when the task throws); the app itself always awaits.
template <typename T>
T waitForTask(QCoro::Task<T> task) {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A value (or failure) that arrives once and that any number of callers await; callers that
// come after it arrived get it at once. Waiters still pending when the Completion is
// destroyed resume with a failure rather than hanging forever. T must be copyable.
template <typename T = void>
class Completion {
    struct Done {};  // what a Completion<void> holds: not monostate, which means "not yet"
    using Stored = std::conditional_t<std::is_void_v<T>, Done, T>;

public:
    Completion() : state_(std::make_shared<State>()) {}
    ~Completion() {
        fail(std::make_exception_ptr(std::runtime_error("the awaited work was dropped before it finished")));
    }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    // Each gives false (and changes nothing) when it had already completed.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    bool complete(U value) { return settle(Stored(std::move(value))); }
    template <typename U = T>
        requires std::is_void_v<U>
    bool complete() { return settle(Stored()); }
    bool fail(std::exception_ptr error) { return settle(error); }

    bool isCompleted() const { return state_->outcome.index() != 0; }

    QCoro::Task<T> wait() const { return waitOn(state_, std::nullopt); }
    // Throws TimeoutException when nothing arrived within `limit` on the project clock.
    QCoro::Task<T> wait(std::chrono::milliseconds limit) const { return waitOn(state_, limit); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool timedOut = false;
    };
    struct State {
        std::variant<std::monostate, Stored, std::exception_ptr> outcome;
        std::vector<Waiter*> waiters;
    };

    // Trivially destructible, and named where awaited: see the g++ 12 note above.
    struct Awaiter {
        State* state;
        Waiter* waiter;
        bool await_ready() const noexcept { return state->outcome.index() != 0; }
        void await_suspend(std::coroutine_handle<> handle) {
            waiter->handle = handle;
            state->waiters.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };

    bool settle(std::variant<std::monostate, Stored, std::exception_ptr> outcome) {
        auto state = state_;  // a waiter may destroy this Completion
        if (state->outcome.index() != 0) return false;
        state->outcome = std::move(outcome);
        auto waiters = std::move(state->waiters);
        state->waiters.clear();
        for (auto* waiter : waiters) waiter->handle.resume();
        return true;
    }

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state, std::optional<std::chrono::milliseconds> limit) {
        Waiter waiter;
        Timer timer;
        if (limit && state->outcome.index() == 0) {
            timer = Timer::singleShot(*limit, [&waiter, state] {
                std::erase(state->waiters, &waiter);
                waiter.timedOut = true;
                waiter.handle.resume();
            });
        }
        Awaiter awaiter{state.get(), &waiter};
        co_await awaiter;
        if (waiter.timedOut)
            throw TimeoutException(QStringLiteral("no answer within %1 ms").arg(limit->count()).toStdString());
        if (auto* error = std::get_if<std::exception_ptr>(&state->outcome)) std::rethrow_exception(*error);
        if constexpr (!std::is_void_v<T>) {
            // A copy: g++ 12 moves from an lvalue given to co_return, which would empty the
            // value for the waiters after this one.
            T value = std::get<Stored>(state->outcome);
            co_return value;
        }
    }

    std::shared_ptr<State> state_;
};

namespace detail {
template <typename T>
QCoro::Task<> relayInto(QCoro::Task<T> call, std::shared_ptr<Completion<T>> done) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call;
            done->complete();
        } else {
            done->complete(co_await call);
        }
    } catch (...) {
        done->fail(std::current_exception());
    }
}
}  // namespace detail

// The value or failure of `call`, or TimeoutException after `limit` on the project clock. The
// call itself runs on (it cannot be stopped); only its late answer is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> call, std::chrono::milliseconds limit) {
    auto done = std::make_shared<Completion<T>>();
    detail::relayInto(std::move(call), done);
    auto waiting = done->wait(limit);  // named: see the g++ 12 note above
    co_return co_await waiting;
}

// Runs a piece of work once for all callers that arrive while it runs; they all get its
// value or its failure. With keepResult, a success is also given to later callers until
// reset(); a failure is never kept, so the next caller runs the work again.
template <typename T>
class SharedRun {
public:
    explicit SharedRun(bool keepResult = false) : state_(std::make_shared<State>()) { state_->keep = keepResult; }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work) { return runOn(state_, std::move(work)); }
    bool isRunning() const { return state_->running != nullptr; }
    void reset() { state_->kept.reset(); }

private:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State {
        bool keep = false;
        std::optional<Stored> kept;
        std::shared_ptr<Completion<T>> running;
    };

    static QCoro::Task<T> runOn(std::shared_ptr<State> state, std::function<QCoro::Task<T>()> work) {
        if (state->kept) {
            if constexpr (std::is_void_v<T>) co_return;
            else co_return *state->kept;
        }
        auto running = state->running;
        if (!running) {
            running = state->running = std::make_shared<Completion<T>>();
            startRun(state, running, std::move(work));  // may finish at once
        }
        auto waiting = running->wait();
        co_return co_await waiting;
    }

    // Separate from runOn so the run finishes even when the first caller stops waiting.
    static QCoro::Task<> startRun(std::shared_ptr<State> state, std::shared_ptr<Completion<T>> done,
                                  std::function<QCoro::Task<T>()> work) {
        try {
            if constexpr (std::is_void_v<T>) {
                auto task = work();
                co_await task;
                if (state->keep) state->kept = std::monostate();
                if (state->running == done) state->running.reset();
                done->complete();
            } else {
                auto task = work();
                T value = co_await task;
                if (state->keep) state->kept = value;
                if (state->running == done) state->running.reset();
                done->complete(std::move(value));
            }
        } catch (...) {
            if (state->running == done) state->running.reset();
            done->fail(std::current_exception());
        }
    }

    std::shared_ptr<State> state_;
};

// Runs submitted work one at a time in the order submitted: each starts only after the one
// before it finished, whether that succeeded or failed. Each submitter gets its own result.
class SerialQueue {
public:
    template <typename T>
    QCoro::Task<T> submit(std::function<QCoro::Task<T>()> work) {
        auto previous = tail_;
        auto mine = std::make_shared<Completion<>>();
        tail_ = mine;
        return runAfter<T>(std::move(previous), std::move(mine), std::move(work));
    }
    // True when nothing submitted is waiting or running.
    bool isIdle() const { return !tail_ || tail_->isCompleted(); }

private:
    template <typename T>
    static QCoro::Task<T> runAfter(std::shared_ptr<Completion<>> previous, std::shared_ptr<Completion<>> mine,
                                   std::function<QCoro::Task<T>()> work) {
        if (previous) co_await previous->wait();  // never fails: every link completes
        try {
            if constexpr (std::is_void_v<T>) {
                auto task = work();
                co_await task;
                mine->complete();
            } else {
                auto task = work();
                T value = co_await task;
                mine->complete();
                co_return value;
            }
        } catch (...) {
            mine->complete();
            throw;
        }
    }

    std::shared_ptr<Completion<>> tail_;
};

}  // namespace velto
