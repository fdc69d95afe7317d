/*
 * Filters contacts by the words of a query. The constructor splits the query once and stores each
 * word with its digits; matches() then looks for each word as text in the names and numbers, tries
 * the digits of number-like words next, and stops at the first word not found.
 */
#include "device/src/search_terms.h"

#include "device/src/phone_normalizer.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto {

namespace {

const QRegularExpression& space() {
    // With Unicode properties on, \s also splits at white space outside ASCII, such as the
    // no-break space.
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& numberish() {
    static const QRegularExpression pattern(QStringLiteral("^[0-9+()\\-.]+$"));
    return pattern;
}

}  // namespace

SearchTerms::SearchTerms(const QString& query) : terms_(split(query)) {
    for (const QString& term : terms_) prepared_.append(Term{term, digitsIfNumberish(term)});
}

QStringList SearchTerms::split(const QString& query) { return query.toLower().split(space(), Qt::SkipEmptyParts); }

QString SearchTerms::digitsIfNumberish(const QString& term) {
    // A term such as "-" passes the pattern but has no digits, so it gives an empty string just as
    // a plain word does.
    if (!numberish().match(term).hasMatch()) return {};
    return PhoneNormalizer::digitsOnly(term);
}

bool SearchTerms::matches(const QList<std::optional<QString>>& names, const QStringList& numbers) const {
    if (prepared_.isEmpty()) return true;
    // The texts are searched in place, ignoring case, rather than lowered into copies first: a
    // list runs this over every contact on each keystroke.
    QStringList digitTexts;
    bool digitsRead = false;
    for (const Term& term : prepared_) {
        const auto inText = [&term](const QString& text) { return text.contains(term.text, Qt::CaseInsensitive); };
        bool found = std::any_of(names.begin(), names.end(), [&](const auto& name) { return name && inText(*name); }) ||
                     std::any_of(numbers.begin(), numbers.end(), inText);
        // Every text contains the empty string, so a term without digits must not get in here. For
        // "555-12" against "+12125551234" the text search fails, but "55512" is found in
        // "12125551234".
        if (!found && !term.digits.isEmpty()) {
            // Only a number-like term reads the digits, worked out once per contact.
            if (!digitsRead) {
                for (const QString& number : numbers)
                    if (QString digits = PhoneNormalizer::digitsOnly(number); !digits.isEmpty())
                        digitTexts.append(std::move(digits));
                digitsRead = true;
            }
            found = std::any_of(digitTexts.begin(), digitTexts.end(),
                                [&term](const QString& text) { return text.contains(term.digits); });
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace velto
