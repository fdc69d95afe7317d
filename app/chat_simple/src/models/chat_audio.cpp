/*
 * Converts a voice note to and from its stored JSON, builds one from a message part of the
 * service, and gives its length in whole seconds. It also holds the rounding that attachments
 * share, so both show the same length for the same duration.
 */
#include "chat_simple/src/models/chat_audio.h"

#include "chat_simple/src/models/chat_json.h"

#include <cmath>

namespace velto {

using namespace chatjson;

Json ChatAudio::toJson() const {
    Json out = Json::object();
    putText(out, "mime", mime);
    out["bytes"] = bytes;
    // Seconds and durationMs are stored apart, each only when known, so that reading back keeps
    // "unknown" distinct from 0.
    if (seconds) out["seconds"] = *seconds;
    putTextIf(out, "path", path);
    putTextIf(out, "title", title);
    if (durationMs) out["durationMs"] = *durationMs;
    putTextIf(out, "fileKey", fileKey);
    return out;
}

std::optional<ChatAudio> ChatAudio::fromJson(const Json& value) {
    const QString mime = json::text(value, "mime");
    if (mime.isEmpty()) return std::nullopt;
    return ChatAudio{.mime = mime,
                     .bytes = json::integerOr(value, "bytes"),
                     .seconds = json::integer(value, "seconds"),
                     .path = json::text(value, "path"),
                     .title = json::text(value, "title"),
                     .durationMs = truncated(value, "durationMs"),
                     .fileKey = json::text(value, "fileKey")};
}

// The path starts empty, as the note has no local file named here yet.
ChatAudio ChatAudio::fromServer(const MessageAudio& part) {
    return ChatAudio{.mime = part.mime,
                     .bytes = part.bytes,
                     .seconds = part.seconds,
                     .path = {},
                     .title = part.title,
                     .durationMs = part.durationMs,
                     .fileKey = part.fileKey};
}

ChatAudio ChatAudio::copyWith(const QString& newTitle) const {
    ChatAudio copy = *this;
    copy.title = newTitle;
    return copy;
}

std::optional<qint64> ChatAudio::lengthSeconds() const {
    if (durationMs && *durationMs > 0) return roundedSeconds(*durationMs);
    // The given seconds pass through as they are, none and 0 included.
    return seconds;
}

// 2499 ms gives 2 and 2500 ms gives 3.
qint64 roundedSeconds(qint64 durationMs) { return qint64(std::llround(double(durationMs) / 1000.0)); }

}  // namespace velto
