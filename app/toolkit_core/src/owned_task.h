#pragma once
// Work that belongs to a QObject (a page, a service) and ends quietly when its owner goes.
//
//     startOwnedTask(this, "friends page", [this]() -> QCoro::Task<> {
//         auto list = co_await guarded(this, service.load());
//         list_->setRows(list);   // never reached once the page is gone
//     });
//
// `guarded(owner, task)` awaits the task; when the owner was destroyed in the meantime it
// throws OwnerGone instead of giving the value or the failure, so nothing after the await runs. OwnerGone is
// not a std::exception: `catch (const std::exception&)` and `catch (const ApiException&)`
// let it pass, and startOwnedTask / startTask swallow it without a debug line. The awaited
// work itself runs on to its end (QCoro tasks cannot be stopped); only its answer is dropped.
// `attempt(task)` gives a task's value or its failure as one Attempt and lets OwnerGone through:
// the one place that tells "failed" from "owner gone".
#include "toolkit_core/src/tasks.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace velto {

namespace detail {
template <typename E>
std::optional<E> failureAs(const std::exception_ptr& failure) {
    if (!failure) return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}
}  // namespace detail

// What an attempt at a task gave: its value, or the failure it ended with.
template <typename T = void>
class Attempt {
public:
    explicit Attempt(T value) : value_(std::move(value)) {}
    explicit Attempt(std::exception_ptr failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return !failure_; }
    std::exception_ptr failure() const { return failure_; }
    // A copy of the failure when it is an E, for a caller that answers one kind of failure apart.
    template <typename E>
    std::optional<E> failureAs() const {
        return detail::failureAs<E>(failure_);
    }
    // Only when the task gave a value.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    std::exception_ptr failure_;
};

template <>
class Attempt<void> {
public:
    Attempt() = default;
    explicit Attempt(std::exception_ptr failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return !failure_; }
    std::exception_ptr failure() const { return failure_; }
    // A copy of the failure when it is an E, for a caller that answers one kind of failure apart.
    template <typename E>
    std::optional<E> failureAs() const {
        return detail::failureAs<E>(failure_);
    }

private:
    std::exception_ptr failure_;
};

// Awaits `task` and gives its value or its failure, so a caller handles a failure without a
// catch of its own; OwnerGone still ends the caller, as a guarded await does:
//
//     auto saving = attempt(guarded(this, notes.save(note)));
//     const Attempt<> saved = co_await saving;
//     NotificationBar::show(this, saved ? QStringLiteral("Saved.") : friendlyError(saved.failure()));
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            co_return Attempt<T>();
        } else {
            T value = co_await task;
            co_return Attempt<T>(std::move(value));
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Attempt<T>(std::move(failure));
}

// The same for work that gives its task when called (a hook, a function handed in): a throw
// while giving it is a failure too, as inside a try around the call.
//
//     auto changing = attempt([&] { return guarded(this, change()); });
template <typename F>
    requires std::is_invocable_v<F&>
auto attempt(F make) -> QCoro::Task<Attempt<typename std::invoke_result_t<F&>::value_type>> {
    using T = typename std::invoke_result_t<F&>::value_type;
    std::optional<QCoro::Task<T>> task;
    try {
        task.emplace(make());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return Attempt<T>(std::current_exception());
    }
    auto attempting = attempt(std::move(*task));
    co_return co_await attempting;
}

template <typename T>
QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> task) {
    QPointer<const QObject> watched(owner);
    auto attempting = attempt(std::move(task));
    Attempt<T> outcome = co_await attempting;
    // A page closed during a call does not report that call's failure either.
    if (!watched) throw OwnerGone{};
    if (!outcome) std::rethrow_exception(outcome.failure());
    if constexpr (!std::is_void_v<T>) co_return std::move(*outcome);
}

// A callback for a signal, a timer or a finished job that does nothing once `owner` is gone:
//
//     service.onChanged(guardedCallback(this, [this](const Row& row) { list_->update(row); }));
//
// Whatever `f` returns is dropped, so the callback fits any void slot.
template <typename F>
auto guardedCallback(const QObject* owner, F f) {
    return [watched = QPointer<const QObject>(owner), f = std::move(f)](auto&&... args) mutable {
        if (watched) std::invoke(f, std::forward<decltype(args)>(args)...);
    };
}

// Starts `work` for `owner`: nothing starts when the owner is already gone, a failure is one
// debug line "<area>: <error>", and an OwnerGone end is silent.
void startOwnedTask(const QObject* owner, const QString& area, std::function<QCoro::Task<>()> work);

}  // namespace velto
