#pragma once
// A page's piece of work that runs at most once at a time and ends with the page: the page (or
// any owning QObject) is its parent, a run is an owned task, and the page's awaits inside it go
// through `guarded(page, ...)`, so a page closed mid-run is never touched again. A busy button
// bound to it is disabled while it runs and starts one run per press.
//
//     auto* save = new PageTask(this, "save name", [this]() -> QCoro::Task<> {
//         auto saved = co_await guarded(this, profile.rename(field_->text()));
//         frame_->showNotice(saved);   // never reached once the page is gone
//     });
//     bindBusy(saveButton, save);   // disabled while it runs; one run per press
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QAbstractButton;

namespace velto {

class PageTask : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<>()>;
    // `area` names the work in the debug line of a failure that the work did not catch.
    PageTask(QObject* owner, QString area, Work work);

    // Starts a run; false (and nothing starts) while one runs.
    bool start();
    bool isRunning() const { return running_; }

signals:
    void runningChanged(bool running);

private:
    void setRunning(bool running);

    QString area_;
    Work work_;
    bool running_ = false;
};

// A button bound to a task: a press starts one run, and the button is disabled while the task
// runs. The page may also forbid the button for reasons of its own (setAllowed); it is enabled
// only while allowed and idle. Goes with the button.
class BusyBinding : public QObject {
    Q_OBJECT
public:
    BusyBinding(QAbstractButton* button, PageTask* task);
    void setAllowed(bool allowed);
    bool isAllowed() const { return allowed_; }

private:
    void update();

    QAbstractButton* button_;
    PageTask* task_;
    bool allowed_ = true;
};

BusyBinding* bindBusy(QAbstractButton* button, PageTask* task);

}  // namespace velto
