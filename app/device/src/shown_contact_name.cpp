/*
 * Compares the name with the numbers as exact text, so a differently punctuated name is shown
 * unchanged.
 */
#include "device/src/shown_contact_name.h"

#include "device/src/phone_normalizer.h"

namespace velto {

QString shownContactName(const ContactEntry& entry) {
    return entry.numbers.contains(entry.name) ? displayPhone(entry.name) : entry.name;
}

}  // namespace velto
