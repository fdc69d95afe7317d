/*
 * Files contacts under their normalised numbers, then turns each number with two or more holders
 * into a group unless the same set of contacts has already made one.
 */
#include "contact_stores/src/duplicate_groups.h"

#include "device/src/phone_normalizer.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace velto {

QList<QList<ContactEntry>> duplicateGroups(const QList<ContactEntry>& contacts, const QString& countryCode) {
    const PhoneNormalizer normalizer(countryCode);
    QStringList numbers;  // in the order first met
    QHash<QString, QList<ContactEntry>> byNumber;
    for (const ContactEntry& entry : contacts) {
        QSet<QString> seen;
        for (const QString& number : entry.numbers) {
            // A number that cannot be normalised is grouped by its text as it stands.
            const QString normal = normalizer.normalize(number).value_or(number);
            // Two spellings of one number in a single contact count once, or the contact would be
            // its own duplicate.
            if (seen.contains(normal)) continue;
            seen.insert(normal);
            auto found = byNumber.find(normal);
            if (found == byNumber.end()) {
                numbers.append(normal);
                found = byNumber.insert(normal, {});
            }
            found->append(entry);
        }
    }
    QList<QList<ContactEntry>> groups;
    QSet<QString> keys;
    for (const QString& number : numbers) {
        const QList<ContactEntry>& sharing = byNumber[number];
        if (sharing.size() < 2) continue;
        QStringList ids;
        for (const ContactEntry& entry : sharing) ids.append(entry.id);
        // Sorting makes the key independent of order: contacts 1 and 2 sharing two numbers give
        // "1,2" twice and one group. Sets {1,2} and {1,2,3} stay two groups.
        std::sort(ids.begin(), ids.end());
        const QString key = ids.join(QLatin1Char(','));
        if (keys.contains(key)) continue;
        keys.insert(key);
        groups.append(sharing);
    }
    return groups;
}

}  // namespace velto
