#pragma once
// The sheet that picks people to invite into a group: the mutual friends not in it yet, and
// anyone else by pin or @handle. It answers the invitees as the service takes them (user ids,
// pins and handles), or none when dismissed.
#include "platform/src/json.h"

#include <QList>
#include <QSet>
#include <QVariantList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QVBoxLayout;

namespace velto {

class InviteSheet : public QWidget {
    Q_OBJECT
public:
    InviteSheet(const QSet<qint64>& leaveOut, QWidget* parent = nullptr);
    // Ticked people in row order: user ids (qint64), then the pins and handles added by hand.
    QVariantList invitees() const;
    const QList<QCheckBox*>& rows() const { return rows_; }

private:
    void addTyped(const QVariant& who);

    QVBoxLayout* rowsLayout_;
    QList<QCheckBox*> rows_;
};

QCoro::Task<std::optional<QList<Json>>> askInvitees(const QWidget* context, QSet<qint64> leaveOut);

}  // namespace velto
