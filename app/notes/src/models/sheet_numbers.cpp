/*
 * Turns typed text into doubles and doubles into display text. Typed text is stripped of its
 * separators and signs of currency or percent, checked against a strict pattern and only then
 * converted, so the conversion itself does no validation. Display takes whole numbers on a short
 * path and rounds the rest digit by digit on their decimal expansion.
 */
#include "notes/src/models/sheet_numbers.h"

#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velto::sheet_numbers {

namespace {

// A decimal's order of magnitude, for the results std::from_chars reports out of range: the
// place of its first non-zero digit plus its exponent (held far beyond any double's range).
qint64 magnitude(std::string_view decimal) {
    const size_t exponentAt = decimal.find_first_of("eE");
    const std::string_view digits = decimal.substr(0, exponentAt);
    qint64 exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = decimal.substr(exponentAt + 1);
        const bool negative = !written.empty() && written.front() == '-';
        if (!written.empty() && (written.front() == '-' || written.front() == '+')) written.remove_prefix(1);
        // The cap is applied at each digit, so an exponent of any length cannot overflow the
        // integer.
        for (char digit : written) exponent = std::min<qint64>(exponent * 10 + (digit - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos) return std::numeric_limits<qint64>::min();
    // Counts places from the point: "123.4" gives 3 and "0.0012" gives -2, before the exponent is
    // added.
    const qint64 place = first < point ? qint64(point - first) : -qint64(first - point - 1);
    return place + exponent;
}

}  // namespace

double decimalValue(QStringView decimal) {
    std::string text = decimal.toLatin1().toStdString();
    bool negative = false;
    // std::from_chars rejects a leading "+", and magnitude expects no sign either, so the sign is
    // taken off here and put back at the end; "-0" stays a negative zero.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.erase(0, 1);
    }
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The same error code covers too large and too small, and value is left untouched, so the
    // magnitude decides: "1e400" gives 401 and becomes infinite, "1e-400" gives -399 and becomes
    // zero.
    if (failure == std::errc::result_out_of_range)
        value = magnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

std::optional<double> typedNumber(const QString& text) {
    static const QRegularExpression strictDecimal(
        QStringLiteral(R"(\A[+-]?(?:(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|Infinity|NaN)\z)"));
    // The order of the steps matters: "-$1,250%" loses its comma, then "%", then "$", and "-1250"
    // is matched and divided to -12.5.
    QString number = text;
    number.remove(u',').remove(u' ');
    const bool percent = number.endsWith(u'%');
    if (percent) number.chop(1);
    if (number.startsWith(u'$')) number.remove(0, 1);
    if (number.startsWith(QLatin1String("-$"))) number.replace(0, 2, QStringLiteral("-"));
    if (!strictDecimal.match(number).hasMatch()) return std::nullopt;

    double value;
    const bool negative = number.startsWith(u'-');
    if (number.endsWith(QLatin1String("Infinity"))) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else if (number.endsWith(QLatin1String("NaN"))) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        value = decimalValue(number);
    }
    return percent ? value / 100 : value;
}

QString shown(double number) {
    if (std::isnan(number)) return QStringLiteral("NaN");
    if (std::isinf(number)) return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The bound also keeps the cast within qint64. Negative zero comes out as "0".
    if (std::trunc(number) == number && std::fabs(number) < 1e15) return QString::number(qint64(number));

    // The exact decimal expansion of the double (none is longer than 767 significant digits),
    // so that rounding to 10 digits can take a tie upwards, as toPrecision does.
    std::array<char, 840> buffer;
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(number),
                                       std::chars_format::scientific, 800);
    const std::string_view exact(buffer.data(), written.ptr);
    const size_t exponentAt = exact.find('e');
    int exponent = std::stoi(std::string(exact.substr(exponentAt + 1)));
    std::string digits = std::string(1, exact[0]) + std::string(exact.substr(2, 9));
    // Index 1 is the point, so index 11 holds the eleventh significant digit. It alone settles the
    // rounding, since the digits before it are exact and not already rounded.
    if (exact[11] >= '5') {
        int at = 9;
        while (at >= 0 && digits[at] == '9') digits[at--] = '0';
        if (at >= 0) {
            ++digits[at];
        } else {
            // All ten digits were nines: 0.999999999996 becomes "1000000000" with its exponent
            // raised from -1 to 0, and is shown as "1".
            digits = "1000000000";
            ++exponent;
        }
    }

    QString text = QString::fromLatin1(digits);
    if (exponent < -6 || exponent >= 10) {
        text = text.left(1) + u'.' + text.mid(1) + u'e' + (exponent >= 0 ? u'+' : u'-') +
               QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        // With exponent 3, 1234.5 has its point put in after four digits. At exponent 9 all ten
        // digits are whole, so there is no point to insert.
        if (exponent < 9) text.insert(exponent + 1, u'.');
    } else {
        // For 0.05 the exponent is -2, which puts one zero between the point and the digits.
        text = QStringLiteral("0.") + QString(-(exponent + 1), u'0') + text;
    }
    // Without the test for a point, 1200000000.25, whose ten digits are "1200000000", would be cut
    // to "12".
    if (text.contains(u'.') && !text.contains(u'e')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // The digits come from the absolute value, so ties round away from zero for negative numbers
    // too.
    return number < 0 ? u'-' + text : text;
}

}  // namespace velto::sheet_numbers
