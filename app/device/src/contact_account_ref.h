#pragma once
// A place on a phone where a contact is saved: an account's name and its type as the phone
// reports it. The stores show a place by its service name.
#include <QHash>
#include <QString>

namespace velto {

struct ContactAccountRef {
    QString name;
    QString type;

    // The user-facing name of the account's service ("WhatsApp", "SIM card", "This device").
    QString service() const;
    // The service, with " · " and the trimmed name when the name says something more.
    QString describe() const;
    bool operator==(const ContactAccountRef&) const = default;
};

size_t qHash(const ContactAccountRef& place, size_t seed = 0);

}  // namespace velto
