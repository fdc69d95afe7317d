#pragma once
// The dialog a location line opens: where it is, how exact, whether it is live, and the way to
// the friends map. A location the sender shows only to those who share back is fetched afresh
// first, and the member may share theirs to see it.
#include "chat_simple/src/models/chat_line.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoChat;

// "Live location" or "Location", with " · " and the live words when there are some.
QString chatLocationTitle(const ChatLocation& location, Timestamp now);

// Finishes when the dialog closes (or at once when there is nothing to show).
QCoro::Task<> openChatLocation(QWidget* context, ChatLine line, VeltoChat& chat);
QCoro::Task<> openChatLocation(QWidget* context, ChatLine line);

}  // namespace velto
