#pragma once
// An optional text as the friend records write it: the text, or null when there is none.
#include "platform/src/json.h"

#include <optional>

namespace velto {

inline Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

}  // namespace velto
