/*
 * Runs a coroutine at most once at a time and mirrors its state onto a button: start() raises the
 * flag, the run's end lowers it, and the change signal makes the binding recompute the button.
 */
#include "toolkit/src/page_task.h"

#include "toolkit_core/src/owned_task.h"

#include <QAbstractButton>
#include <QPointer>

namespace velto {

PageTask::PageTask(QObject* owner, QString area, Work work)
    : QObject(owner), area_(std::move(area)), work_(std::move(work)) {}

bool PageTask::start() {
    if (running_) return false;
    // Raised before the launch: work that finishes within the call lowers it again, and raising it
    // afterwards would leave the task busy for good.
    setRunning(true);
    // The work is copied into the run, so a coroutine lambda's captures outlive this object.
    startOwnedTask(this, area_, [this, work = work_]() -> QCoro::Task<> {
        // Reads null if the task is deleted while the work is suspended, so its members are then
        // left alone.
        QPointer<PageTask> self(this);
        try {
            auto run = work();
            co_await run;
        } catch (...) {
            if (self) setRunning(false);
            throw;
        }
        if (self) setRunning(false);
    });
    return true;
}

void PageTask::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged(running);
}

BusyBinding::BusyBinding(QAbstractButton* button, PageTask* task) : QObject(button), button_(button), task_(task) {
    connect(button, &QAbstractButton::clicked, task, [task] { task->start(); });
    connect(task, &PageTask::runningChanged, this, &BusyBinding::update);
    update();
}

void BusyBinding::setAllowed(bool allowed) {
    allowed_ = allowed;
    update();
}

void BusyBinding::update() { button_->setEnabled(allowed_ && !task_->isRunning()); }

BusyBinding* bindBusy(QAbstractButton* button, PageTask* task) { return new BusyBinding(button, task); }

}  // namespace velto
