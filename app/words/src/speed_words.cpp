/*
 * Turns a speed in metres per second into rounded mph or km/h text and builds the lines shown for
 * a live location from it. The region, pinned or read from the system locale, picks the unit on
 * its way through the table of retired codes and the list of regions that use miles. The pin is
 * shared by the whole process and looked up on each call, so a change shows in the next text.
 */
#include "words/src/speed_words.h"
#include <QLocale>
#include <cmath>

namespace velto::speed_words {

namespace {
// In metres per second: 0.28 * 3.6 is 1.008, so anything slower than about 1 km/h counts as
// standing still.
constexpr double moving = 0.28;
std::optional<QString>& pinned() {
    static std::optional<QString> region;
    return region;
}
}  // namespace

QString systemRegion() {
    QString region = pinned() ? *pinned() : QLocale::territoryToCode(QLocale::system().territory());
    region = region.toUpper();
    static const QHash<QString, QString> retired = {{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"},
                                                    {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
    // A code missing from the table comes back unchanged, as the default of value().
    return retired.value(region, region);
}

void pinSystemRegion(std::optional<QString> region) { pinned() = std::move(region); }

bool speedInMiles() {
    static const QStringList miles = {"US", "GB", "LR", "MM"};
    return miles.contains(systemRegion());
}

QString speedWords(std::optional<bool> miles, double speed) {
    bool m = miles.value_or(speedInMiles());
    // Rounded to the nearest whole unit: 3.05 m/s is 10.98 km/h and shows as 11.
    qint64 n = qint64(std::round(speed * (m ? 2.2369363 : 3.6)));
    return QString::number(n) + (m ? " mph" : " km/h");
}

std::optional<QString> liveSpeedLine(std::optional<double> average, std::optional<double> current) {
    if (!average && !current) return std::nullopt;
    bool miles = speedInMiles();
    std::optional<QString> averagePart;
    if (average) averagePart = speedWords(miles, *average) + " average over the last minute";
    const QString dot = QString::fromUtf8(" \u00B7 ");
    // Reached only with an average, since the case without either speed has already returned.
    if (!current) return *average >= moving ? *averagePart : QString("Not moving");
    if (*current >= moving) {
        QString line = "Moving " + speedWords(miles, *current);
        return averagePart ? line + dot + *averagePart : line;
    }
    if (average && *average >= moving) return "Not moving" + dot + *averagePart;
    return QString("Not moving");
}

std::optional<QString> liveSpeedLabel(std::optional<double> average, std::optional<double> current) {
    // The current speed wins even when it is 0; the average only stands in when there is none.
    std::optional<double> speed = current ? current : average;
    if (!speed) return std::nullopt;
    return speedWords(speedInMiles(), *speed < moving ? 0 : *speed);
}

}  // namespace velto::speed_words
