#pragma once
// Long jobs the member waits for (posting, sending a created piece, writing captions) run under
// whileWorking: a dialog that says what is going on, cannot be dismissed or backed out of, and
// closes by itself when the job ends. The job's result, or its failure, passes through
// unchanged; a failure never leaves the dialog up.
//
//     auto post = co_await whileWorking<Broadcast>(this, "Posting…", [&] { return feed.post(draft); });
#include "toolkit_core/src/listenable.h"
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

class QWidget;

namespace velto {

class Navigator;
class Route;

// How far the job is: the share done (0..1) and what it does now.
struct WorkProgress {
    double fraction = 0;
    QString text;
    bool operator==(const WorkProgress&) const = default;
};
// Nothing while the job cannot tell how far it is.
using WorkProgressSource = ValueNotifier<std::optional<WorkProgress>>;

// The status line under the bar: "42%", and " · " and the note when there is one; empty while
// the source holds nothing.
QString workingStatus(const std::optional<WorkProgress>& progress, const QString& note);

// The open working dialog; closing it is safe after its navigator went.
class WorkingDialog {
public:
    static WorkingDialog open(const QWidget* context, const QString& text, const QString& note,
                              WorkProgressSource* progress);
    void close();

private:
    QPointer<Navigator> navigator_;
    QPointer<Route> route_;
};

template <typename T>
QCoro::Task<T> whileWorking(const QWidget* context, QString text, std::function<QCoro::Task<T>()> job,
                            QString note = {}, WorkProgressSource* progress = nullptr) {
    WorkingDialog dialog = WorkingDialog::open(context, text, note, progress);
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            QCoro::Task<T> work = job();
            co_await std::move(work);
        } catch (...) {
            failure = std::current_exception();
        }
        dialog.close();
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            QCoro::Task<T> work = job();
            result.emplace(co_await std::move(work));
        } catch (...) {
            failure = std::current_exception();
        }
        dialog.close();
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

}  // namespace velto
