#pragma once
// The one question asked before anything that shows the member online reaches a friend.
#include <QString>
#include <qcorotask.h>

class QWidget;

namespace velto {

class Conversation;
class VeltoChat;

// True at once unless `shown` is a friend's chat and the member appears offline to that friend;
// then true only once the member agreed to appear online for `doing` ("react", "answer", …).
QCoro::Task<bool> mayShowOnlineIn(const QWidget* asker, const Conversation* shown, const VeltoChat& chat, QString doing);

}  // namespace velto
