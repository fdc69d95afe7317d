#pragma once
// How the find-device records read the fields of the service's answers.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>
#include <string_view>

namespace velto {

// A string as it stands, anything else (null for a missing key) as its JSON text.
QString recordText(const Json* value);
// The server time at the key; none when it is missing or does not read as one.
std::optional<Timestamp> recordTime(const Json& object, std::string_view key);

}  // namespace velto
