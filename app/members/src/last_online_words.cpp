/*
 * Turns a service time text into rough words by testing spans from the shortest to the longest, so
 * the first one that fits wins.
 */
#include "members/src/last_online_words.h"

#include "api_client/src/server_time.h"
#include "toolkit_core/src/clock.h"

namespace velto {

std::optional<QString> lastOnlineWords(const std::optional<QString>& value) {
    if (!value || value->isEmpty()) return std::nullopt;
    if (*value == QLatin1String("now")) return QStringLiteral("Now");
    const std::optional<Timestamp> at = parseIsoTime(*value);
    if (!at) return std::nullopt;

    constexpr qint64 hour = qint64(3600) * 1000000;
    const Timestamp now = Clock::nowUtc();
    const qint64 age = now.micros() - at->micros();  // negative for a time ahead
    // Elapsed time is tested before the calendar day, so at 01:00 a time three hours back reads "A
    // few hours ago", not "Yesterday".
    if (age < 2 * hour) return QStringLiteral("An hour ago");
    if (age < 6 * hour) return QStringLiteral("A few hours ago");
    const QDate day = at->toLocal().date();
    if (day == now.toLocal().date()) return QStringLiteral("Today");
    if (day == now.plusSeconds(-86400).toLocal().date()) return QStringLiteral("Yesterday");
    if (age > 7 * 24 * hour) return QStringLiteral("Over a week ago");
    return QStringLiteral("This week");
}

}  // namespace velto
