/*
 * Turns raw contacts into listed entries: load() awaits loadRaw(), then normalize() passes each
 * contact through entryOf(), drops those that give no entry and sorts the rest for display. The
 * other virtual methods answer with nothing or false unless a subclass overrides them.
 */
#include "device/src/contacts_repository.h"

#include <QSet>
#include <algorithm>

namespace velto {

// The normalizer is taken by value so that the coroutine owns it while loadRaw() is suspended.
QCoro::Task<QList<ContactEntry>> ContactsRepository::load(PhoneNormalizer normalizer) {
    const QList<RawContact> raw = co_await loadRaw();
    co_return normalize(raw, normalizer);
}

QCoro::Task<std::optional<RawContact>> ContactsRepository::loadOne(QString) { co_return std::nullopt; }

QCoro::Task<bool> ContactsRepository::openEditor(QString) { co_return false; }

QCoro::Task<std::optional<QString>> ContactsRepository::openNewContact(QString, std::optional<QString>) {
    co_return std::nullopt;
}

std::optional<ContactEntry> ContactsRepository::entryOf(const RawContact& raw, const PhoneNormalizer& normalizer) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& number : raw.numbers) {
        const auto normal = normalizer.normalize(number);
        if (!normal || seen.contains(*normal)) continue;
        seen.insert(*normal);
        kept.append(*normal);
    }
    if (kept.isEmpty()) return std::nullopt;
    const QString trimmed = raw.displayName.trimmed();
    // Chosen before the sort below, so a blank name takes the first usable number in source order:
    // "+16465550100" then "+12125550100" gives the name "+16465550100", though the sorted list
    // starts with the other.
    const QString name = trimmed.isEmpty() ? kept.first() : trimmed;
    std::sort(kept.begin(), kept.end());
    return ContactEntry{raw.id, name, kept, raw.photo, raw.info};
}

QList<ContactEntry> ContactsRepository::normalize(const QList<RawContact>& rawContacts,
                                                  const PhoneNormalizer& normalizer) {
    QList<ContactEntry> entries;
    entries.reserve(rawContacts.size());
    for (const RawContact& raw : rawContacts)
        if (auto entry = entryOf(raw, normalizer)) entries.append(std::move(*entry));
    ContactEntry::sortForDisplay(entries);
    return entries;
}

// The first entry keeps a shared number, so the result depends on the order of the list passed in.
QHash<QString, ContactEntry> ContactsRepository::indexByNumber(const QList<ContactEntry>& entries) {
    QHash<QString, ContactEntry> byNumber;
    for (const ContactEntry& entry : entries)
        for (const QString& number : entry.numbers)
            if (!byNumber.contains(number)) byNumber.insert(number, entry);
    return byNumber;
}

}  // namespace velto
