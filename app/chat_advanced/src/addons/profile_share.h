#pragma once
// Sends a member's profile invitation into chats the member picks, from their profile page.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoChat;

QCoro::Task<> shareProfileInChats(QWidget* context, qint64 userId, QString text, VeltoChat& chat);

}  // namespace velto
