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
#include "toolkit_core/src/tasks.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace velto {

template <typename T>
QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> task) {
    QPointer<const QObject> watched(owner);
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T value = co_await task;
            if (!watched) throw OwnerGone{};
            co_return value;
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // A page closed during a call does not report that call's failure either.
        if (!watched) throw OwnerGone{};
        throw;
    }
    if (!watched) throw OwnerGone{};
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
