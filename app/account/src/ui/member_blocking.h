#pragma once
// Blocking and unblocking a member from wherever the member is offered (chat actions, their
// profile page): how long, the call, and one banner for the outcome.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class BlockedMembers;

QCoro::Task<> blockMember(const QWidget* context, qint64 userId, QString name, BlockedMembers& blocks);
QCoro::Task<> unblockMember(const QWidget* context, qint64 userId, QString name, BlockedMembers& blocks);

}  // namespace velto
