/*
 * Converts an attachment to and from its stored JSON, builds one from a message part of the
 * service, and works out its length for display. The length comes from durationMs where that is
 * known and otherwise from the seconds written in the name.
 */
#include "chat_simple/src/models/chat_attachment.h"

#include "chat_simple/src/models/chat_audio.h"
#include "chat_simple/src/models/chat_json.h"

namespace velto {

using namespace chatjson;

Json ChatAttachment::toJson() const {
    Json out = Json::object();
    putText(out, "kind", kind);
    putText(out, "name", name);
    putText(out, "mime", mime);
    out["bytes"] = bytes;
    putTextIf(out, "path", path);
    putFlagIf(out, "direct", direct);
    // An unknown duration leaves the key out, which keeps it apart from a stored 0.
    if (durationMs) out["durationMs"] = *durationMs;
    putTextIf(out, "fileKey", fileKey);
    return out;
}

std::optional<ChatAttachment> ChatAttachment::fromJson(const Json& value) {
    const QString kind = json::text(value, "kind");
    const auto name = json::optionalText(value, "name");
    if (kind.isEmpty() || !name) return std::nullopt;
    // The duration goes through truncated, so a stored 1500.9 reads as 1500 and a value that is
    // not a number as none.
    return ChatAttachment{.kind = kind,
                          .name = *name,
                          .mime = json::text(value, "mime"),
                          .bytes = json::integerOr(value, "bytes"),
                          .path = json::text(value, "path"),
                          .direct = json::flag(value, "direct"),
                          .durationMs = truncated(value, "durationMs"),
                          .fileKey = json::text(value, "fileKey")};
}

// The path starts empty and direct false, whatever the part holds; copyWith can set the path
// afterwards.
ChatAttachment ChatAttachment::fromServer(const MessageAttachment& part) {
    return ChatAttachment{.kind = part.kind,
                          .name = part.name,
                          .mime = part.mime,
                          .bytes = part.bytes,
                          .path = {},
                          .direct = false,
                          .durationMs = part.durationMs,
                          .fileKey = part.fileKey};
}

ChatAttachment ChatAttachment::copyWith(const QString& newPath) const {
    ChatAttachment copy = *this;
    copy.path = newPath;
    return copy;
}

std::optional<qint64> ChatAttachment::lengthSeconds() const {
    // A duration of 0 or less counts as unknown and falls through to the name. 1500 ms gives 2
    // seconds.
    if (durationMs && *durationMs > 0) return roundedSeconds(*durationMs);
    return videoSeconds();
}

QString ChatAttachment::lengthText() const { return lengthOf(lengthSeconds()); }

}  // namespace velto
