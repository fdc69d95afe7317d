#pragma once
// How the media editor writes numbers into FFmpeg's arguments and filter graph: always in the
// C locale, times and fractions with three decimals, volumes with two, sound delays in whole
// milliseconds.
#include <QString>

namespace velto::edit_numbers {

QString threeDecimals(double value);
QString twoDecimals(double value);
// Seconds as whole milliseconds, rounded half away from zero.
qint64 wholeMillis(double seconds);

}  // namespace velto::edit_numbers
