/*
 * Writes a LockedMedia as prefixed JSON and reads it back under the same short keys, so a key
 * changed in one method must change in the other. Reading is strict: one field of the wrong type
 * refuses the whole reference.
 */
#include "chat_simple/src/models/locked_media.h"

#include "chat_simple/src/models/chat_json.h"

namespace velto {

const QString LockedMedia::prefix = QStringLiteral(u"\u0001BWMEDIA1 ");

QString LockedMedia::encode() const {
    Json out = Json::object();
    chatjson::putText(out, "t", text);
    chatjson::putText(out, "k", fileKey);
    chatjson::putText(out, "kind", kind);
    chatjson::putText(out, "name", name);
    chatjson::putText(out, "mime", mime);
    chatjson::putTextIf(out, "title", title);
    if (ms) out["ms"] = *ms;
    return prefix + QString::fromUtf8(json::dump(out));
}

std::optional<LockedMedia> LockedMedia::parse(const QString& text) {
    if (!text.startsWith(prefix)) return std::nullopt;
    const auto body = json::parse(text.mid(prefix.size()).toUtf8());
    if (!body || !body->is_object()) return std::nullopt;
    const auto fileKey = json::optionalText(*body, "k");
    const auto kind = json::optionalText(*body, "kind");
    const auto name = json::optionalText(*body, "name");
    const auto mime = json::optionalText(*body, "mime");
    // These four are required, while caption, title and length may be missing.
    if (!fileKey || !kind || !name || !mime) return std::nullopt;
    // A missing caption or title is fine, but one that is present and not a text refuses the
    // reference.
    for (const char* key : {"t", "title"}) {
        const Json* value = json::member(*body, key);
        if (value && !value->is_string()) return std::nullopt;
    }
    // Stays none without "ms", which keeps an unknown length apart from a length of 0.
    std::optional<qint64> ms;
    if (const Json* value = json::member(*body, "ms")) {
        if (!value->is_number()) return std::nullopt;
        ms = chatjson::truncated(*body, "ms");
    }
    return LockedMedia{.text = json::text(*body, "t"),
                       .fileKey = *fileKey,
                       .kind = *kind,
                       .name = *name,
                       .mime = *mime,
                       .title = json::text(*body, "title"),
                       .ms = ms};
}

}  // namespace velto
