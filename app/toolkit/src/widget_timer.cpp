/*
 * Holds one timer at a time and hands it this object, so starting either kind replaces the one
 * before.
 */
#include "toolkit/src/widget_timer.h"

namespace velto {

WidgetTimer::WidgetTimer(QObject* owner) : QObject(owner) {}

void WidgetTimer::startPeriodic(int intervalMs, std::function<void()> onTick) {
    timer_ = Timer::periodic(std::chrono::milliseconds(intervalMs), std::move(onTick), this);
}

void WidgetTimer::startOnce(int delayMs, std::function<void()> onFire) {
    timer_ = Timer::singleShot(std::chrono::milliseconds(delayMs), std::move(onFire), this);
}

}  // namespace velto
