#pragma once
// What the account's tests share: watching a task to its end (QCoro::waitFor hangs on a
// failing task) and waiting on the event loop without a fixed sleep.
#include <QTest>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace velto::testing_support {

constexpr int kWaitMs = 10000;

inline bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

template <typename T>
struct Outcome {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> watchInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Starts watching at once; the outcome fills in when the task ends.
template <typename T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task) {
    auto outcome = std::make_shared<Outcome<T>>();
    watchInto(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until the task ends (or the wait limit); the outcome either way.
template <typename T>
std::shared_ptr<Outcome<T>> finish(QCoro::Task<T> task) {
    auto outcome = watch(std::move(task));
    waitUntil([&] { return outcome->done; });
    return outcome;
}

}  // namespace velto::testing_support
