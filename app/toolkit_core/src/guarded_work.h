#pragma once
// A callback that gives a task (an action a page hands to a tray, a sheet or a neighbour) and
// does nothing once its owner is gone; otherwise its task is awaited through guarded(owner, …):
//
//     tray.fullScreen = guardedWork(this, [this] { return openFullScreen(); });
//
// The task-giving sibling of guardedCallback (owned_task.h).
#include "toolkit_core/src/owned_task.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace velto {

template <typename F>
auto guardedWork(const QObject* owner, F f) {
    return [watched = QPointer<const QObject>(owner), f = std::move(f)](auto... args) -> QCoro::Task<> {
        // Nothing of this closure is read after the first wait: its holder may let it go meanwhile.
        if (!watched) co_return;
        auto task = guarded(watched.data(), std::invoke(f, std::move(args)...));
        co_await task;
    };
}

}  // namespace velto
