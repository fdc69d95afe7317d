#pragma once
// The dialogs through which members of a session talk and make friends: write and read pokes,
// hear that a poke waits unread, ask to be friends and answer such a request, and end a
// friendship. They show a kit dialog and return what the member chose; the callers act on it.
#include "session_share/src/models/chat_message.h"
#include "session_share/src/models/session_friend_request.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QWidget;

namespace velto {

class SessionController;

enum class SessionMessageChoice { reply, closed };

struct FriendRequestDraft {
    QString text;  // trimmed, never empty
    std::optional<QByteArray> picture{};
};

// The main button of the session dialogs and of the game's: filled, at least 88 by 48.
inline constexpr int sessionButtonWidth = 88;
inline constexpr int sessionButtonHeight = 48;
void sessionButton(QPushButton* button, const QString& icon = {});
// A filled button that closes its dialog with the value, in that style.
DialogAction sessionAction(QString label, QVariant value);
// The dialog made of those parts with its filled buttons in the session style; `icon` goes on the
// last filled one.
QWidget* sessionDialogFrame(DialogFrameParts parts, QWidget* parent, const QString& buttonIcon = {});

// The largest own profile picture that goes with a friend request.
inline constexpr qsizetype friendPictureLimit = 614400;

// The poke's text, trimmed, or none.
QCoro::Task<std::optional<QString>> composeSessionMessage(const QWidget* context, QString name, bool everyone);
// `waiting` gives the number of pokes queued behind this one; the line follows the controller.
QCoro::Task<SessionMessageChoice> showIncomingSessionMessage(const QWidget* context, ChatMessage poke,
                                                             SessionController& controller,
                                                             std::function<qsizetype()> waiting);
// True to leave the poke queued (also when dismissed), false to take it back.
QCoro::Task<bool> askToLeaveQueued(const QWidget* context, QueuedNotice notice);
// True for yes; none or false otherwise.
QCoro::Task<std::optional<bool>> showIncomingFriendRequest(const QWidget* context, SessionFriendRequest request);
// Offers the member's own profile picture; none when cancelled.
QCoro::Task<std::optional<FriendRequestDraft>> composeFriendRequest(const QWidget* context, QString name);
QCoro::Task<std::optional<FriendRequestDraft>> composeFriendRequest(const QWidget* context, QString name,
                                                                    std::optional<QByteArray> ownPicture);
QCoro::Task<bool> confirmUnfriend(const QWidget* context, QString name);

// "One more message is waiting.", "3 more messages are waiting.", or empty for none.
QString waitingLine(qsizetype waiting);

}  // namespace velto

Q_DECLARE_METATYPE(velto::FriendRequestDraft)
