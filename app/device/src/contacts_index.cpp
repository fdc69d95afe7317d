/*
 * Finds a contact by phone number or id through hash maps that hold positions in entries_; at()
 * turns a position into a pointer into that list, so a result is usable only while the index
 * lives. find() tries the exact map first and then a map keyed by the last ten digits, which is
 * built on first need and kept.
 */
#include "device/src/contacts_index.h"

#include "device/src/phone_normalizer.h"

namespace velto {

namespace {

// Keeps the first value for a key.
void keepFirst(QHash<QString, qsizetype>& map, const QString& key, qsizetype value) {
    if (!map.contains(key)) map.insert(key, value);
}

}  // namespace

ContactsIndex::ContactsIndex(QList<ContactEntry> entries) : entries_(std::move(entries)) {
    byId_.reserve(entries_.size());
    byNumber_.reserve(entries_.size() * 2);
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // insert overwrites, so of two entries with one id the later wins, while keepFirst leaves
        // a shared number with the earliest entry.
        byId_.insert(entries_[i].id, i);
        for (const QString& number : entries_[i].numbers) keepFirst(byNumber_, number, i);
    }
}

const ContactEntry* ContactsIndex::at(const QHash<QString, qsizetype>& map, const QString& key) const {
    const auto found = map.constFind(key);
    return found == map.constEnd() ? nullptr : &entries_[*found];
}

const ContactEntry* ContactsIndex::byNumber(const QString& normalised) const { return at(byNumber_, normalised); }

const ContactEntry* ContactsIndex::byId(const QString& id) const { return at(byId_, id); }

const QHash<QString, qsizetype>& ContactsIndex::byLast10() const {
    if (!byLast10_) {
        // In the order the exact map was filled, so the first entry for a key stays.
        QHash<QString, qsizetype> map;
        map.reserve(byNumber_.size());
        for (qsizetype i = 0; i < entries_.size(); ++i)
            for (const QString& number : entries_[i].numbers) keepFirst(map, PhoneNormalizer::lastDigits(number), i);
        byLast10_ = std::move(map);
    }
    return *byLast10_;
}

const ContactEntry* ContactsIndex::find(const QString& number) const {
    if (number.trimmed().isEmpty()) return nullptr;
    static const PhoneNormalizer northAmerica(QStringLiteral("1"));
    const auto normalised = northAmerica.normalize(number);
    if (!normalised) return nullptr;
    if (const ContactEntry* exact = byNumber(*normalised)) return exact;
    const QString last = PhoneNormalizer::lastDigits(number);
    // For "020 7946 0958" the exact step looks up "+12079460958"; if that misses, the key
    // "2079460958" still finds an entry that holds "+442079460958". Keys shorter than 7 digits
    // stop here.
    if (last.size() < 7) return nullptr;
    return at(byLast10(), last);
}

}  // namespace velto
