#pragma once
// The small reads and writes that the create records share: ARGB colours as JSON integers and
// times as integers of milliseconds since the epoch.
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

inline qint64 millisOf(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

inline std::optional<QDateTime> optionalTime(const Json& object, std::string_view key) {
    const std::optional<qint64> millis = json::integer(object, key);
    if (!millis) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*millis, Qt::LocalTime);
}

// An integer of milliseconds gives that local time; anything else gives now.
inline QDateTime timeOrNow(const Json& object, std::string_view key) {
    return optionalTime(object, key).value_or(Clock::nowLocal());
}

}  // namespace velto::createJson
