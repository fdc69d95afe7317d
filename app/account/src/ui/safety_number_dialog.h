#pragma once
// The safety number of the member and a friend: compared in person or on a call, it shows that
// nobody sits between their locked messages.
#include <QtGlobal>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class DeviceKeys;

QCoro::Task<> showSafetyNumber(const QWidget* context, qint64 userId, DeviceKeys& keys);

}  // namespace velto
