#pragma once
// The home screen's ways to friends: the add-friend page (with the contacts add-on's session
// hooks when it is there), which opens the chat with the friend it found, and the member's own
// QR page.
#include <QString>
#include <QtGlobal>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {
class VeltoPins;
}

namespace velto::friendFlows {

void addFriend(QWidget* context);
void showMyCode(QWidget* context);
// Refreshes the public PINs when none is known; then the QR of the first, or a banner that
// there is none yet.
QCoro::Task<> showMyCodeWith(QWidget* context, VeltoPins& pins);
// The name the member's friends list shows for the user.
QString labelOf(qint64 userId);

}  // namespace velto::friendFlows
