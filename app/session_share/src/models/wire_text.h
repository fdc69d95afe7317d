#pragma once
// The session frames' JSON text, written and read in bulk: a frame may carry a text of hundreds
// of kilobytes, which the JSON library writes and reads one character at a time. The text is
// byte for byte what json::dump writes, and reading gives what json::parse gives; whatever the
// quick reader does not know for certain (escapes of code points, fractions, exponents, repeated
// keys, deep nesting, errors) is left to the library.
#include "toolkit_core/src/json_value.h"

#include <QByteArrayView>
#include <optional>
#include <string>

namespace velto::wireText {

// Appends the compact text of `value` to `out`.
void write(std::string& out, const Json& value);
// The same for one string, quoted.
void writeString(std::string& out, const std::string& text);
// None for anything that is not valid JSON.
std::optional<Json> read(QByteArrayView bytes);

}  // namespace velto::wireText
