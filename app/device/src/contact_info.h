#pragma once
// The full details of one contact and their parts, as sources and cloud backups carry them.
// Values: built once and shared by the lists, stores and screens that hold them. The readers
// never fail on odd values: a mistyped value reads as empty, an unreadable list element is dropped.
#include "device/src/contact_account_ref.h"
#include "toolkit_core/src/json_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct PostalAddress {
    QString street;
    QString city;
    QString region;
    QString postalCode;
    QString country;
    std::optional<QString> label;

    // All five address texts empty (the label does not count; nothing is trimmed).
    bool isEmpty() const;
    Json toJson() const;
    // None for anything but an object, and for an object that gives an empty address.
    static std::optional<PostalAddress> fromJson(const Json& value);
    bool operator==(const PostalAddress&) const = default;
};

struct LabeledEmail {
    QString address;
    std::optional<QString> label;

    Json toJson() const;
    static std::optional<LabeledEmail> fromJson(const Json& value);
    bool operator==(const LabeledEmail&) const = default;
};

// A number as written on its source, never normalised.
struct LabeledPhone {
    QString number;
    std::optional<QString> label;

    Json toJson() const;
    // A non-empty text, or an object whose "raw" (else "number") is a non-empty text.
    static std::optional<LabeledPhone> fromJson(const Json& value);
    bool operator==(const LabeledPhone&) const = default;
};

struct ContactInfo {
    QString firstName;
    QString middleName;
    QString lastName;
    QString prefix;
    QString suffix;
    QString nickname;
    QString company;
    QString jobTitle;
    QString notes;
    QList<LabeledPhone> phones;
    QList<LabeledEmail> emails;
    QList<PostalAddress> addresses;
    QList<ContactAccountRef> places;
    // The user id of the member this contact is linked to; 1 or more.
    std::optional<qint64> veltoContactId;

    // The non-empty texts, the id, then "emails" and "addresses" (always). Phones and places
    // are left to the cloud backup's writer.
    Json toJson() const;
    static ContactInfo fromJson(const Json& map);
    bool operator==(const ContactInfo&) const = default;
};

}  // namespace velto
