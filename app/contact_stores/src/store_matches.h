#pragma once
// The search of the store lists: names that hold the query, and, for a query of three digits or
// more, numbers that hold its digits however the member wrote them.
#include "device/src/contact_entry.h"

#include <QList>
#include <QString>

namespace velto {

// In list order; the list itself for a blank query.
QList<ContactEntry> storeMatches(const QList<ContactEntry>& contacts, const QString& query);

// Whether a trimmed search text is a phone number to start a new contact with, rather than a
// name: a plus or a digit, then at least five digits, blanks, brackets or dashes.
bool looksLikePhoneNumber(const QString& text);

}  // namespace velto
