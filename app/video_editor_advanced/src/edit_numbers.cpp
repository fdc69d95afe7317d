#include "video_editor_advanced/src/edit_numbers.h"

#include <cmath>

namespace velto::edit_numbers {

namespace {

QString fixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A tiny negative value would read "-0.000", which FFmpeg takes but a reader trips over.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2) text.remove(0, 1);
    return text;
}

}  // namespace

QString threeDecimals(double value) { return fixed(value, 3); }

QString twoDecimals(double value) { return fixed(value, 2); }

qint64 wholeMillis(double seconds) { return std::llround(seconds * 1000.0); }

}  // namespace velto::edit_numbers
