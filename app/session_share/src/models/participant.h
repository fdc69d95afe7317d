#pragma once
// One other person in a session as this device knows them, kept after they leave so that
// coming back from the same device keeps the seat.
#include "device/src/contact_card.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace velto {

struct Participant {
    static inline const QString unknownName = QStringLiteral("Someone");

    QString id{};  // the seat id; never changes
    bool remember = false;
    qint64 userId = 0;
    qint64 accountDevice = 0;
    QString device{};  // the install's device id from their hello; empty when learned from a member entry
    QString name = unknownName;
    bool shareNames = false;
    std::optional<QSet<QString>> hashes{};  // none until their digest arrives
    QMap<QString, QString> labels{};
    std::optional<ContactCard> card{};
    bool present = true;

    bool isReady() const { return present && hashes.has_value(); }
};

}  // namespace velto
