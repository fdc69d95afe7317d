#include "broadcast/src/models/broadcast_json.h"

#include "api_client/src/api_client.h"

namespace velto::broadcastjson {

const Json* present(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

std::optional<qint64> integer(const Json& object, std::string_view key) { return ApiClient::asInt(present(object, key)); }

qint64 integerOr(const Json& object, std::string_view key, qint64 fallback) {
    return integer(object, key).value_or(fallback);
}

QString textOf(const Json& object, std::string_view key) {
    const Json* value = present(object, key);
    if (!value) return {};
    return value->is_string() ? json::toText(*value) : QString::fromUtf8(json::dump(*value));
}

std::optional<QString> trimmedText(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = json::toText(*value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace velto::broadcastjson
