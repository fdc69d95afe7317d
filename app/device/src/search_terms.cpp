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

QStringList SearchTerms::split(const QString& query) { return query.toLower().split(space(), Qt::SkipEmptyParts); }

bool SearchTerms::matches(const QList<std::optional<QString>>& names, const QStringList& numbers) const {
    if (terms_.isEmpty()) return true;
    QStringList texts;
    texts.reserve(names.size() + numbers.size());
    for (const auto& name : names)
        if (name && !name->isEmpty()) texts.append(name->toLower());
    QStringList digitTexts;
    for (const QString& number : numbers) {
        texts.append(number.toLower());
        if (QString digits = PhoneNormalizer::digitsOnly(number); !digits.isEmpty()) digitTexts.append(std::move(digits));
    }
    for (const QString& term : terms_)
        if (!hit(term, texts, digitTexts)) return false;
    return true;
}

bool SearchTerms::hit(const QString& term, const QStringList& texts, const QStringList& digitTexts) {
    for (const QString& text : texts)
        if (text.contains(term)) return true;
    if (digitTexts.isEmpty() || !numberish().match(term).hasMatch()) return false;
    const QString digits = PhoneNormalizer::digitsOnly(term);
    if (digits.isEmpty()) return false;
    for (const QString& text : digitTexts)
        if (text.contains(digits)) return true;
    return false;
}

}  // namespace velto
