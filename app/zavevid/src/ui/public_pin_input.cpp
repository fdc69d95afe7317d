/*
 * Sets up the field for a public pin and reads its text back as a pin, so that both "10 01" and
 * "T1001" come out as "T1001".
 */
#include "zavevid/src/ui/public_pin_input.h"

namespace velto::PublicPinInput {

FieldDecoration decoration() {
    return FieldDecoration{.label = QStringLiteral("Their public pin"), .hint = QStringLiteral("1001"),
                           .prefix = QStringLiteral("<b>T</b>")};
}

std::vector<InputFormatter> formatters() { return {InputFormatters::digitsOnly()}; }

QString pin(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        // An explicit range, because QChar::isDigit() would also accept the digits of other
        // scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    return digits.isEmpty() ? QString() : QStringLiteral("T") + digits;
}

}  // namespace velto::PublicPinInput
