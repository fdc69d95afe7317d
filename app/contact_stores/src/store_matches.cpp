/*
 * Filters a contact list by name or number in one pass, and tells by its shape whether a search
 * text could be dialled.
 */
#include "contact_stores/src/store_matches.h"

#include "device/src/phone_normalizer.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto {

QList<ContactEntry> storeMatches(const QList<ContactEntry>& contacts, const QString& query) {
    const QString words = query.trimmed().toLower();
    if (words.isEmpty()) return contacts;
    const QString digits = PhoneNormalizer::digitsOnly(words);
    // "ana 12" leaves two digits, so only names are searched; "555-01" leaves "55501", which is
    // looked for anywhere in a number.
    const bool byNumber = digits.size() >= 3;
    QList<ContactEntry> found;
    for (const ContactEntry& entry : contacts) {
        const bool named = entry.name.toLower().contains(words);
        const bool numbered = byNumber && std::any_of(entry.numbers.begin(), entry.numbers.end(),
                                                      [&](const QString& number) { return number.contains(digits); });
        if (named || numbered) found.append(entry);
    }
    return found;
}

bool looksLikePhoneNumber(const QString& text) {
    // Six characters at least: "+12345" matches, "12345" does not.
    static const QRegularExpression number(QStringLiteral("^[+\\d][\\d\\s()-]{5,}$"));
    return number.match(text).hasMatch();
}

}  // namespace velto
