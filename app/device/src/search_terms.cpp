#include "device/src/search_terms.h"

#include "device/src/phone_normalizer.h"

#include <QRegularExpression>

namespace velto {

namespace {

const QRegularExpression& space() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& numberish() {
    static const QRegularExpression pattern(QStringLiteral("^[0-9+()\\-.]+$"));
    return pattern;
}

}  // namespace

SearchTerms::SearchTerms(const QString& query) : terms_(split(query)) {
    for (const QString& term : terms_) {
        prepared_.append(Term{term, digitsIfNumberish(term)});
        anyNumberish_ = anyNumberish_ || !prepared_.last().digits.isEmpty();
    }
}

QStringList SearchTerms::split(const QString& query) { return query.toLower().split(space(), Qt::SkipEmptyParts); }

QString SearchTerms::digitsIfNumberish(const QString& term) {
    if (!numberish().match(term).hasMatch()) return {};
    return PhoneNormalizer::digitsOnly(term);
}

bool SearchTerms::matches(const QList<std::optional<QString>>& names, const QStringList& numbers) const {
    if (prepared_.isEmpty()) return true;
    QStringList texts;
    texts.reserve(names.size() + numbers.size());
    for (const auto& name : names)
        if (name && !name->isEmpty()) texts.append(name->toLower());
    for (const QString& number : numbers) texts.append(number.toLower());
    // Only a number-like term reads the digits.
    QStringList digitTexts;
    if (anyNumberish_) {
        for (const QString& number : numbers)
            if (QString digits = PhoneNormalizer::digitsOnly(number); !digits.isEmpty()) digitTexts.append(std::move(digits));
    }
    for (const Term& term : prepared_)
        if (!hit(term, texts, digitTexts)) return false;
    return true;
}

bool SearchTerms::hit(const QString& term, const QStringList& texts, const QStringList& digitTexts) {
    return hit(Term{term, digitsIfNumberish(term)}, texts, digitTexts);
}

bool SearchTerms::hit(const Term& term, const QStringList& texts, const QStringList& digitTexts) {
    for (const QString& text : texts)
        if (text.contains(term.text)) return true;
    if (digitTexts.isEmpty() || term.digits.isEmpty()) return false;
    for (const QString& text : digitTexts)
        if (text.contains(term.digits)) return true;
    return false;
}

}  // namespace velto
