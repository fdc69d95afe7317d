#pragma once
// A link that goes in a create post's words, under them, with optional words before it.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <optional>

namespace velto {

struct CreateLink {
    QString url{};
    QString label{};

    // "🔗 " and the address, or "🔗 ", the trimmed label, ": " and the address.
    QString line() const;

    Json toJson() const;
    // None unless the value is an object with a string "url".
    static std::optional<CreateLink> fromJson(const Json& value);

    bool operator==(const CreateLink&) const = default;
};

}  // namespace velto
