#pragma once
// The contacts writer of this platform: it cannot reach an address book, and saves a contact
// card as a vCard 3.0 file where the member chooses.
#include "contacts_write/src/contacts_writer.h"
#include "device/src/contact_card.h"

#include <qcoro/qcorotask.h>

namespace velto {

class VCardContactsWriter : public ContactsWriter {
public:
    // Asks where to save "<name>.vcf"; not saved, with no message, when cancelled. A failure
    // of the dialog or the write reaches the caller.
    QCoro::Task<SaveResult> saveCard(ContactCard card) const;

    // The card's name with only ASCII letters, digits, "_", blanks and "-" kept, trimmed;
    // "contact" when nothing is left; then ".vcf".
    static QString suggestedFileName(const QString& name);
};

}  // namespace velto
