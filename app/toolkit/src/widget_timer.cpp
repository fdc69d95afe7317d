#include "toolkit/src/widget_timer.h"
#include <QTimer>

namespace velto {

WidgetTimer::WidgetTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, [this] {
        if (callback_) callback_();
    });
}

void WidgetTimer::startPeriodic(int intervalMs, std::function<void()> onTick) {
    callback_ = std::move(onTick);
    timer_->setSingleShot(false);
    timer_->start(intervalMs);
}

void WidgetTimer::startOnce(int delayMs, std::function<void()> onFire) {
    callback_ = std::move(onFire);
    timer_->setSingleShot(true);
    timer_->start(delayMs);
}

void WidgetTimer::cancel() { timer_->stop(); }

bool WidgetTimer::isActive() const { return timer_->isActive(); }

}  // namespace velto
