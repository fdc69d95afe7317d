#pragma once
// The questions the session flows ask before a member leaves, ends or swaps a session, each
// worded from what the flow read of the session, and the way they name the people in it.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// "Ann", "Ann and Bo", "Ann, Bo and Cy".
QString sessionNames(const QStringList& names);

// The questions the flows ask, each from what it says; the flows read that from the session.
namespace session_questions {
// The question before leaving or ending: one error-coloured button, anything else stays.
QCoro::Task<bool> confirmExit(QWidget* context, QString button, QString title, QString words);
// Leave the guest session of that host (an empty name: of nobody named) for another one?
QCoro::Task<bool> leaveGuest(QWidget* context, QString hostName);
// End the hosted session, with that many people in it, for that host's?
QCoro::Task<bool> leaveHostedFor(QWidget* context, qsizetype present, QString hostName);
enum class HostedChoice { cancel, end, resume };
// A started hosted session, with that many people in it, is in the way.
QCoro::Task<HostedChoice> stillHosting(QWidget* context, qsizetype present);
// End for good the session of these people present?
QCoro::Task<bool> endForGood(QWidget* context, QStringList present);
}  // namespace session_questions

}  // namespace velto
