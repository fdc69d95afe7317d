/*
 * Rounds to tenths before splitting off the minutes, so 59.96 becomes 600 tenths and reads
 * "1:00.0", not "0:60.0".
 */
#include "video_editor_advanced/src/edit_clock.h"

#include <algorithm>
#include <cmath>

namespace velto {

QString editClock(double seconds) {
    const double value = std::max(0.0, seconds);
    const qint64 tenths = std::llround(value * 10);
    const QString rest = QString::number(double(tenths % 600) / 10, 'f', 1);
    return QString::number(tenths / 600) + QLatin1Char(':') + rest.rightJustified(4, QLatin1Char('0'));
}

}  // namespace velto
