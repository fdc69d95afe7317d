#pragma once
// The project's JSON value type: nlohmann::ordered_json, whose objects keep insertion order.
// The readers and file helpers that go with it are in platform/src/json.h.
#include <nlohmann/json.hpp>

namespace velto {

using Json = nlohmann::ordered_json;

}  // namespace velto

// The value type's own functions (copying, comparing, destroying, building from braces) are
// compiled once, in json_value.cpp, instead of once in every file that holds a Json.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
