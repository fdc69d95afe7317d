#pragma once
// A timer of the UI, owned by the widget it serves: it stops when cancelled or when its owner
// goes. Widgets use it instead of raw Qt timers so that all of them can run on the project clock.
#include <QObject>
#include <functional>

class QTimer;

namespace velto {

class WidgetTimer : public QObject {
    Q_OBJECT
public:
    explicit WidgetTimer(QObject* owner);
    void startPeriodic(int intervalMs, std::function<void()> onTick);
    void startOnce(int delayMs, std::function<void()> onFire);
    void cancel();
    bool isActive() const;

private:
    QTimer* timer_;
    std::function<void()> callback_;
};

}  // namespace velto
