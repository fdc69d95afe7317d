#pragma once
// Reads the JSON object carried after a magic as base64url of its UTF-8 ("BWE2E1 ", "BWBAK1 ").
// Every reader of sealed texts and backups starts here, so outside input is checked once:
// anything that is not an object of modest nesting gives none, and nothing here throws.
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

class SealedBody {
public:
    // Deeper values are refused: signing re-serialises the body, and that must not recurse
    // without bound on hostile input.
    static constexpr int maxDepth = 16;

    static std::optional<Json> read(const QString& text, QStringView magic = u"BWE2E1 ");
    static bool withinDepth(const Json& value, int limit = maxDepth);
};

}  // namespace velto
