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

// Starts `work` for `owner`: nothing starts when the owner is already gone, a failure is one
// debug line "<area>: <error>", and an OwnerGone end is silent.
void startOwnedTask(const QObject* owner, const QString& area, std::function<QCoro::Task<>()> work);

}  // namespace velto
