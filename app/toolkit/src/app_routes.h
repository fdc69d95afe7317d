#pragma once
// The pages that screens of other packages open: a conversation and a member's page. The
// package that has the page registers it under its name here; any screen opens it by that name
// and the arguments below, so it neither includes the page nor waits for a slot to be filled.
// A screen offers the way to a page only while the registry has it.
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto::appRoutes {

// A conversation page. Arguments: the chat's {key} ("self", "here", "u<user id>" or
// "g<group id>"), or a friend's {userId}, or a {groupId}; and the {thread} to show, empty for
// the main line.
inline const QString chat = QStringLiteral("chat.conversation");
// A member's page. Arguments: their {userId}; their {name} and PIN ({pin}) where the opener
// knows them; {fromChat} true when opened from their conversation, which turns on the page's
// chat actions.
inline const QString member = QStringLiteral("member profile");

inline const QString key = QStringLiteral("key");
inline const QString userId = QStringLiteral("userId");
inline const QString groupId = QStringLiteral("groupId");
inline const QString thread = QStringLiteral("thread");
inline const QString name = QStringLiteral("name");
inline const QString pin = QStringLiteral("pin");
inline const QString fromChat = QStringLiteral("fromChat");

// Opens the page over the page of `context` (the root's without one) and completes when it
// closes; at once when there is no navigator or no package registered the page.
QCoro::Task<> open(const QWidget* context, QString route, QVariantMap arguments);
// The same, started and left to run.
void start(const QWidget* context, const QString& route, QVariantMap arguments);

// The arguments of the conversation with that key, of a friend's, and of a thread in either.
QVariantMap chatOf(const QString& chatKey, const QString& threadId = {});
QVariantMap chatWith(qint64 userId, const QString& threadId = {});
// The arguments of a member's page.
QVariantMap memberOf(qint64 userId, const std::optional<QString>& name = std::nullopt,
                     const std::optional<QString>& pin = std::nullopt, bool fromChat = false);

}  // namespace velto::appRoutes
