#include "e2e/src/sealed_body.h"

#include "e2e/src/velto_e2e.h"

#include <mutex>
#include <utility>
#include <vector>

namespace velto {

namespace {

// Opening one sealed text reads its body several times over (its form, its keys, its sender,
// its signature); a large one is decoded once, for as long as it is the last one read, on
// whichever thread it was read (a large one is decoded on the thread pool first).
constexpr qsizetype rememberedFrom = 64 * 1024;

struct LastRead {
    QString text;  // held, so its buffer cannot be reused for another text while remembered
    QString magic;
    std::optional<Json> value;
};

}  // namespace

std::optional<Json> SealedBody::read(const QString& text, QStringView magic) {
    if (!text.startsWith(magic)) return std::nullopt;
    static std::mutex guard;
    static LastRead last;
    const bool large = text.size() >= rememberedFrom;
    if (large) {
        const std::lock_guard held(guard);
        if (last.text.constData() == text.constData() && last.text.size() == text.size() && last.magic == magic)
            return last.value;
    }
    auto bytes = VeltoE2e::unb64(QStringView(text).mid(magic.size()));
    std::optional<Json> value = bytes ? json::parse(*bytes) : std::nullopt;
    if (value && (!value->is_object() || !withinDepth(*value))) value.reset();
    if (large) {
        const std::lock_guard held(guard);
        last = LastRead{text, magic.toString(), value};
    }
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
