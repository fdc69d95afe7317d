/*
 * Rounds a distance to English text in one unit system; accuracyLine decorates the phrase from
 * accuracyWords, which rounds the accuracy up and hands it to distanceWords in the unit
 * speed_words reports.
 */
#include "words/src/distance_words.h"
#include "words/src/speed_words.h"
#include <cmath>

namespace velto::distance_words {

namespace {
// Whole numbers at 10 and above, one decimal below.
QString scaled(double value) {
    return value >= 10 ? QString::number(qint64(std::round(value))) : QString::number(value, 'f', 1);
}
}  // namespace

QString distanceWords(double metres, bool miles) {
    double d = std::fabs(metres);
    if (!miles) {
        if (d < 1000) {
            qint64 n = qint64(std::round(d));
            return QString::number(n) + (n == 1 ? " meter" : " meters");
        }
        QString text = scaled(d / 1000);
        // Compares the formatted text, not the number, so 1040 m, shown as 1.0, also takes the
        // singular.
        return text + (text == "1.0" ? " kilometer" : " kilometers");
    }
    double m = d / 1609.344;
    if (m >= 0.1) {
        QString text = scaled(m);
        return text + (text == "1.0" ? " mile" : " miles");
    }
    qint64 feet = qint64(std::round(d * 3.28084));
    return QString::number(feet) + (feet == 1 ? " foot" : " feet");
}

std::optional<QString> accuracyWords(std::optional<int> accuracy) {
    if (!accuracy || *accuracy <= 0) return std::nullopt;
    int a = *accuracy;
    int step = a < 100 ? 5 : a < 1000 ? 50 : 500;
    // Rounds up to a whole step, so the stated radius is never smaller than the given one: 62
    // becomes 65, 120 becomes 150.
    int rounded = (a + step - 1) / step * step;
    return "within about " + distanceWords(rounded, speed_words::speedInMiles());
}

std::optional<QString> accuracyLine(std::optional<int> accuracy) {
    auto words = accuracyWords(accuracy);
    if (!words) return std::nullopt;
    // Tests the raw value, not the rounded one: 500 goes without the prefix, 501 gets it.
    if (*accuracy > 500) return QString::fromUtf8("Approximate location \u00B7 ") + *words;
    return words->left(1).toUpper() + words->mid(1);
}

}  // namespace velto::distance_words
