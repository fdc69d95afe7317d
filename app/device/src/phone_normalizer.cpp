/*
 * Reduces phone numbers to one comparable form and lays them out for reading. normalize() strips
 * the punctuation, decides from the leading characters whether countryCode_ belongs in front, and
 * only then checks the length. lastDigits() gives a looser key that needs no calling code.
 */
#include "device/src/phone_normalizer.h"

namespace velto {

QString PhoneNormalizer::digitsOnly(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

QString PhoneNormalizer::lastDigits(const QString& text) {
    const QString digits = digitsOnly(text);
    return digits.size() <= 10 ? digits : digits.right(10);
}

bool PhoneNormalizer::looksNational(const QString& digits) const {
    const qsizetype c = countryCode_.size();
    const qsizetype n = digits.size();
    // Digits that start with the calling code and have at least 9 more are taken to carry it
    // already: with "1", "12125551234" has 10 more and stays as it is, while "2125551234" gets the
    // code.
    if (digits.startsWith(countryCode_) && n - c >= 9) return false;
    return n + c <= 15;
}

std::optional<QString> PhoneNormalizer::normalize(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const bool international = trimmed.startsWith(u'+');
    QString digits = digitsOnly(trimmed);
    if (digits.isEmpty()) return std::nullopt;
    if (!international) {
        // Tested before the single zero, which would match as well. "00" is cut and the rest kept
        // as international; with code "44", "020 7946 0958" loses its zero and becomes
        // "+442079460958".
        if (digits.startsWith(QLatin1String("00"))) {
            digits.remove(0, 2);
        } else if (digits.startsWith(u'0')) {
            qsizetype zeros = 0;
            while (zeros < digits.size() && digits[zeros] == u'0') ++zeros;
            digits = countryCode_ + digits.mid(zeros);
        } else if (looksNational(digits)) {
            digits = countryCode_ + digits;
        }
    }
    if (digits.size() < 6 || digits.size() > 15) return std::nullopt;
    return QLatin1Char('+') + digits;
}

QString displayPhone(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString digits = PhoneNormalizer::digitsOnly(trimmed);
    // Eleven digits starting with 1 count even without a plus; ten bare digits do not and come
    // back only trimmed.
    const bool northAmerican = digits.size() == 11 && (trimmed.startsWith(QLatin1String("+1")) ||
                                                       (!trimmed.startsWith(u'+') && digits.startsWith(u'1')));
    if (!northAmerican) return trimmed;
    const QString local = digits.mid(1);
    return QStringLiteral("+1 (%1) %2-%3").arg(local.left(3), local.mid(3, 3), local.mid(6));
}

}  // namespace velto
