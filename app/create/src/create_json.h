#pragma once
// The small reads and writes that the create records share: ARGB colours as JSON integers and
// times as integers of milliseconds since the epoch. Times are held as UTC date-times: the
// drafts' index sorts and writes them on every save, and a local date-time works its offset out
// again each time it is asked for its instant. Screens show them with toLocalTime().
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"

#include <QColor>
#include <QDateTime>
#include <optional>

namespace velto::createJson {

// Only a JSON integer counts; its low 32 bits are the colour.
inline quint32 argbOr(const Json& object, std::string_view key, quint32 fallback) {
    const std::optional<qint64> value = json::integer(object, key);
    return value ? quint32(*value) : fallback;
}

inline QColor colourOf(quint32 argb) { return QColor::fromRgba(argb); }

inline QDateTime now() { return Clock::nowUtc().toUtc(); }

inline qint64 millisOf(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

inline std::optional<QDateTime> optionalTime(const Json& object, std::string_view key) {
    const std::optional<qint64> millis = json::integer(object, key);
    if (!millis) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*millis, Qt::UTC);
}

// An integer of milliseconds gives that time; anything else gives now.
inline QDateTime timeOrNow(const Json& object, std::string_view key) {
    return optionalTime(object, key).value_or(now());
}

}  // namespace velto::createJson
