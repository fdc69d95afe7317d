/*
 * Combines contact-use counts by keeping the largest for each id, not the sum: 3 and 5 give 5.
 */
#include "device/src/shared_frequency.h"

namespace velto {

QCoro::Task<QList<ContactUses>> SharedFrequency::others() { co_return QList<ContactUses>(); }

// An id missing from base counts as 0, so it is added only with a positive count.
ContactUses SharedFrequency::merge(const ContactUses& base, const QList<ContactUses>& others) {
    ContactUses merged = base;
    for (const ContactUses& other : others)
        for (auto use = other.constBegin(); use != other.constEnd(); ++use)
            if (use.value() > merged.value(use.key(), 0)) merged.insert(use.key(), use.value());
    return merged;
}

}  // namespace velto
