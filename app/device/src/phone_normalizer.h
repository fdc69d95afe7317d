#pragma once
// The normal form of a phone number: "+" and 6 to 15 digits, so that numbers typed in different
// ways meet as equal texts. Everything that compares or matches contacts uses it, with the
// calling code "1" (North America) for numbers written without an international prefix.
#include <QString>
#include <optional>

namespace velto {

class PhoneNormalizer {
public:
    // The calling code as digits without "+", such as "1" or "44".
    explicit PhoneNormalizer(QString countryCode) : countryCode_(std::move(countryCode)) {}

    const QString& countryCode() const { return countryCode_; }

    // None when the text gives no number of 6 to 15 digits.
    std::optional<QString> normalize(const QString& text) const;

    // The text without anything that is not one of 0 to 9.
    static QString digitsOnly(const QString& text);
    // The loose matching key: the digits, cut to the last 10.
    static QString lastDigits(const QString& text);

private:
    // Whether a digit string should get the calling code in front.
    bool looksNational(const QString& digits) const;

    QString countryCode_;
};

// The number as shown: "+1 (212) 555-1234" for North American numbers, else trimmed.
QString displayPhone(const QString& text);

}  // namespace velto
