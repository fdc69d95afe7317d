#pragma once
// The indexed contact list: entries in display order, and map lookups from a number (exact, or
// loosely by its last ten digits) and from an id to the entry. Immutable once built and shared
// by every list, store and session that reads it.
#include "device/src/contact_entry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace velto {

class ContactsIndex {
public:
    // `entries` must already be in display order.
    explicit ContactsIndex(QList<ContactEntry> entries);

    const QList<ContactEntry>& entries() const { return entries_; }
    // The first entry in display order that holds the normalised number, or null.
    const ContactEntry* byNumber(const QString& normalised) const;
    // The entry with that id (of two with one id, the later), or null.
    const ContactEntry* byId(const QString& id) const;
    // The entry of a number as a person typed or received it: exact after normalising with the
    // calling code "1", else by its last ten digits when it has at least 7. Null for none.
    const ContactEntry* find(const QString& number) const;

private:
    const ContactEntry* at(const QHash<QString, qsizetype>& map, const QString& key) const;
    const QHash<QString, qsizetype>& byLast10() const;

    QList<ContactEntry> entries_;
    QHash<QString, qsizetype> byNumber_;
    QHash<QString, qsizetype> byId_;
    // Built by the first loose lookup: most lists are only ever looked up exactly.
    mutable std::optional<QHash<QString, qsizetype>> byLast10_;
};

}  // namespace velto
