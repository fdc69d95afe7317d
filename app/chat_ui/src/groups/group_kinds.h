#pragma once
// The three kinds of group in words, and the rows and questions that show and change a group's
// kind and welcome message on the new group page and the group info page.
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct GroupKindWords {
    QString name;         // "Moderated"
    QString description;  // "Moderated: posts go to admins first"
    QString explanation;  // what the new group page says of it
    QString icon;
};

// Any value that is not one of the three kinds reads as "open".
GroupKindWords groupKindWords(const QString& kind);
// The description after its ": ", as the rows show it.
QString groupKindShort(const QString& kind);

// "Group type: Moderated" over the short description; a chevron and a tap while `onTap` is set.
QWidget* groupKindTile(const QString& kind, std::function<void()> onTap, QWidget* parent);
// "Welcome message" over the text or "None"; an edit mark and a tap while `onTap` is set.
QWidget* groupWelcomeTile(const std::optional<QString>& text, std::function<void()> onTap, QWidget* parent);

// The chosen kind, or none when dismissed.
QCoro::Task<std::optional<QString>> askGroupKind(const QWidget* context, QString current);
// The trimmed answer (empty clears it), or none when cancelled.
QCoro::Task<std::optional<QString>> askGroupWelcome(const QWidget* context, std::optional<QString> current);
// What a failed change says: the service's own sentence when it gave one, else the kit's.
QString groupFailure(const std::exception& error);
// Someone to invite: a user id (qint64) for a number, with or without its "#", else the typed
// pin or @handle (QString) for the service to resolve; none when empty or dismissed.
QCoro::Task<std::optional<QVariant>> askGroupInvitee(const QWidget* context, QString title);

}  // namespace velto
