#pragma once
// Adding a friend by a public PIN from any screen, and showing the member's own QR code: the
// sentences land on the banner of the screen that asked.
#include "zavevid/src/velto_zavevid.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoPins;

// Asks (unless `confirm` is false) and sends a friend request to that PIN; the sentence shown
// and the member found. Nothing for the member's own PIN or a screen gone meanwhile.
QCoro::Task<PinOutcome> askAddFriendByPin(QWidget* context, VeltoPins& pins, VeltoZavevid& friends, QString text,
                                          bool confirm = true);
QCoro::Task<PinOutcome> askAddFriendByPin(QWidget* context, QString text, bool confirm = true);

// The QR page of the member's first PIN; the banner says why when there is none.
QCoro::Task<> showMyPinQr(QWidget* context, VeltoPins& pins);
QCoro::Task<> showMyPinQr(QWidget* context);

}  // namespace velto
