#pragma once
// A timer of the UI, owned by the widget it serves, on the project clock (so tests step it on
// virtual time): it stops when cancelled, restarted or when its owner goes.
#include "toolkit_core/src/timers.h"
#include <QObject>
#include <functional>

namespace velto {

class WidgetTimer : public QObject {
    Q_OBJECT
public:
    explicit WidgetTimer(QObject* owner);
    void startPeriodic(int intervalMs, std::function<void()> onTick);
    void startOnce(int delayMs, std::function<void()> onFire);
    void cancel() { timer_.cancel(); }
    bool isActive() const { return timer_.isActive(); }

private:
    Timer timer_;
};

}  // namespace velto
