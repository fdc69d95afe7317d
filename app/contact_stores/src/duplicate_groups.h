#pragma once
// Contacts on this phone that share a phone number: one pass over the contacts and their
// numbers, each number normalised, and one group per set of contacts (contacts that share
// several numbers form one group, not one per number).
#include "device/src/contact_entry.h"

#include <QList>
#include <QString>

namespace velto {

// In the order the numbers are first met; each group holds two or more contacts in list order.
QList<QList<ContactEntry>> duplicateGroups(const QList<ContactEntry>& contacts, const QString& countryCode);

}  // namespace velto
