#include "chat_simple/src/models/chat_json.h"

#include "api_client/src/server_time.h"

#include <cmath>

namespace velto::chatjson {

QString isoUtc(Timestamp time) {
    const QDateTime utc = time.toUtc();
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (time.microsOfMilli() != 0) text += QStringLiteral("%1").arg(time.microsOfMilli(), 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

std::optional<Timestamp> lineDate(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return parseIsoTime(json::toText(*value));
}

std::optional<Timestamp> serverDate(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value) return std::nullopt;
    return serverTime(*value);
}

std::optional<qint64> truncated(const Json& object, std::string_view key) {
    if (auto whole = json::integer(object, key)) return whole;
    const auto value = json::number(object, key);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    if (std::fabs(*value) >= 9.2e18) return std::nullopt;
    return qint64(std::trunc(*value));
}

}  // namespace velto::chatjson
