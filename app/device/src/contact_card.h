#pragma once
// The small contact card that members exchange, and that this device saves as a vCard 3.0 file.
#include "toolkit_core/src/json_value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace velto {

struct ContactCard {
    QString name;
    QString phone;
    QString email;
    QString facebook;  // a profile address or name; the vCard's URL

    // Named in stamped cards, beside the date the card was saved.
    static inline const QString productLabel = QStringLiteral("Velto One");
    // The name written for a card that has none.
    static inline const QString unnamed = QStringLiteral("Zeroze Darodado");

    // No phone, email or facebook: a name alone does not make a card.
    bool isEmpty() const;
    // The non-blank values, trimmed, in the order name, phone, email, facebook.
    Json toJson() const;
    // Missing or null keys read as empty; any other non-text value throws ContactTypeError.
    static ContactCard fromJson(const Json& map);
    ContactCard copyWith(const QString& otherName) const;
    // The card as saved after it was received: "<name> (Velto One saved 2024-01-31)".
    ContactCard stamped() const;
    ContactCard stamped(QDate today) const;
    // BEGIN, VERSION 3.0, FN, the non-blank TEL, EMAIL and URL, END; each line ended by CR LF.
    QString toVCard() const;
    QString toString() const { return QStringLiteral("ContactCard(") + name + QLatin1Char(')'); }
    bool operator==(const ContactCard&) const = default;
};

// What saving a card did: whether a file was written, and what to tell the member.
struct SaveResult {
    bool saved = false;
    std::optional<QString> message;
    bool operator==(const SaveResult&) const = default;
};

}  // namespace velto
