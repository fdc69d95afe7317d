#pragma once
// A contact as every contact list shows it: its source's id, a name, and its numbers in the
// normal form ("+" and 6 to 15 digits), each once and sorted. The contacts cache builds them.
#include "device/src/contact_info.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

struct ContactEntry {
    QString id;
    QString name;
    QStringList numbers;
    std::optional<QByteArray> photo;
    std::optional<ContactInfo> info;

    // 2 for an empty name or one that is just a number, 1 for a name that starts with a digit,
    // 0 for the rest: named contacts come first in every list.
    int sortRank() const;
    // The display order of every contact list: rank, then the lower-cased names code unit by
    // code unit. Negative when a comes first.
    static int compareForDisplay(const ContactEntry& a, const ContactEntry& b);
    static bool displaysBefore(const ContactEntry& a, const ContactEntry& b) { return compareForDisplay(a, b) < 0; }
    // Sorts into display order (stable), working out each entry's rank and lower-cased name once.
    static void sortForDisplay(QList<ContactEntry>& entries);
    // The first letters of the first and last words, upper-cased; "?" for no word.
    QString initials() const;
    QString toString() const;

    // Id, name and numbers; photo and details do not count.
    bool operator==(const ContactEntry& other) const {
        return id == other.id && name == other.name && numbers == other.numbers;
    }
};

size_t qHash(const ContactEntry& entry, size_t seed = 0);

}  // namespace velto
