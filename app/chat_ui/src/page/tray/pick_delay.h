#pragma once
// The "Send later" chooser: how long from now a message waits before it goes. Quick choices,
// tomorrow at 9:00, or a day and time picked on a calendar; a picked time that has passed or
// is under 30 s away is refused with a dialog.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// The wait from `now` (local time) until tomorrow at 9:00:00.
std::chrono::milliseconds untilTomorrowNine(const QDateTime& now);
// The wait until the day at the hour and minute, local time, when it is at least 30 s away.
std::optional<std::chrono::milliseconds> waitUntil(QDate day, QTime time, const QDateTime& now);

// None when the member chose nothing usable.
QCoro::Task<std::optional<std::chrono::milliseconds>> pickDelay(QWidget* context);

}  // namespace velto
