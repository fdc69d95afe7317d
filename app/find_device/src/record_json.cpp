#include "find_device/src/record_json.h"

#include "api_client/src/server_time.h"

namespace velto {

QString recordText(const Json* value) {
    if (!value) return QStringLiteral("null");
    if (value->is_string()) return json::toText(*value);
    return QString::fromUtf8(json::dump(*value));
}

std::optional<Timestamp> recordTime(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value ? serverTime(*value) : std::nullopt;
}

}  // namespace velto
