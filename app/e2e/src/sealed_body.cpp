#include "e2e/src/sealed_body.h"

#include "e2e/src/velto_e2e.h"

#include <utility>
#include <vector>

namespace velto {

std::optional<Json> SealedBody::read(const QString& text, QStringView magic) {
    if (!text.startsWith(magic)) return std::nullopt;
    auto bytes = VeltoE2e::unb64(QStringView(text).mid(magic.size()));
    if (!bytes) return std::nullopt;
    auto value = json::parse(*bytes);
    if (!value || !value->is_object() || !withinDepth(*value)) return std::nullopt;
    return value;
}

bool SealedBody::withinDepth(const Json& value, int limit) {
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured()) continue;
        if (depth > limit) return false;
        for (const auto& child : *current) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace velto
