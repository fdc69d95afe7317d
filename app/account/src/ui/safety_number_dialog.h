#pragma once
// The safety number of the member and a friend: compared in person or on a call, it shows that
// nobody sits between their locked messages.
#include "ui/src/dialogs/velto_dialog.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class DeviceKeys;

// The dialog for a number, or for none while either side has no approved device.
VeltoDialogParts safetyNumberParts(const std::optional<QString>& number);
QCoro::Task<> showSafetyNumber(const QWidget* context, qint64 userId, DeviceKeys& keys);

}  // namespace velto
