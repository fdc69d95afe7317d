#pragma once
// The reading rules the post records share: integers through ApiClient::asInt (a text that
// parses counts, a number with a fraction does not), texts of any JSON value, and a JSON null
// taken as a missing key.
#include "platform/src/json.h"

#include <QString>
#include <optional>
#include <string_view>

namespace velto::broadcastjson {

// The member, or null when it is missing or JSON null.
const Json* present(const Json& object, std::string_view key);
std::optional<qint64> integer(const Json& object, std::string_view key);
qint64 integerOr(const Json& object, std::string_view key, qint64 fallback);
// A string as itself, any other value by its JSON form; "" when missing.
QString textOf(const Json& object, std::string_view key);
// The trimmed text when the member is a text that is not blank.
std::optional<QString> trimmedText(const Json& object, std::string_view key);

}  // namespace velto::broadcastjson
