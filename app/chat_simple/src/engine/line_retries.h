#pragma once
// The waits before an own line is sent again, one per line. The line sender schedules them; the
// receiver and the engine cancel a line's wait once the line is gone or settled elsewhere.
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>

namespace velto {

class LineRetries {
public:
    // The timers stop with `owner`.
    explicit LineRetries(QObject* owner) : owner_(owner) {}

    // Runs `again` after `wait`, in place of the line's earlier wait.
    void later(const QString& lineId, std::chrono::milliseconds wait, std::function<void()> again);
    void cancel(const QString& lineId);
    // Cancels every wait.
    void stop();

private:
    QObject* owner_;
    std::map<QString, Timer> timers_;
};

}  // namespace velto
