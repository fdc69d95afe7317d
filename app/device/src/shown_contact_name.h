#pragma once
// The name a contact is listed with: its name, or the number laid out for reading when the
// name is one of its numbers.
#include "device/src/contact_entry.h"

namespace velto {

QString shownContactName(const ContactEntry& entry);

}  // namespace velto
