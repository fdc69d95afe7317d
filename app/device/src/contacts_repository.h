#pragma once
// A source of the member's contacts, and the one step that turns what it gives into listed
// entries with normalised numbers. On this platform the vCard source is the only kind, and it
// reads whole lists only: no single contact is re-read and no contact editor opens.
#include "device/src/contact_entry.h"
#include "device/src/phone_normalizer.h"
#include "device/src/raw_contact.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ContactsRepository {
public:
    virtual ~ContactsRepository() = default;

    virtual QCoro::Task<QList<RawContact>> loadRaw() = 0;
    QCoro::Task<QList<ContactEntry>> load(PhoneNormalizer normalizer);
    // One contact read again; none where the source cannot.
    virtual QCoro::Task<std::optional<RawContact>> loadOne(QString id);
    // Opens the source's own editor; false where there is none.
    virtual QCoro::Task<bool> openEditor(QString id);
    // Opens the source's new-contact form; the new contact's id, or none when nothing was added.
    virtual QCoro::Task<std::optional<QString>> openNewContact(QString name, std::optional<QString> number);

    // Entries in display order: contacts without a number that normalises are left out; each
    // number is kept once, sorted; a blank name becomes the first number that normalised.
    static QList<ContactEntry> normalize(const QList<RawContact>& rawContacts, const PhoneNormalizer& normalizer);
    // The entry of one contact, or none when none of its numbers normalises.
    static std::optional<ContactEntry> entryOf(const RawContact& raw, const PhoneNormalizer& normalizer);
    // Each normalised number to the first entry that has it.
    static QHash<QString, ContactEntry> indexByNumber(const QList<ContactEntry>& entries);
};

}  // namespace velto
