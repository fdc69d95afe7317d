/*
 * Turns the parts of a server message into typed values and writes them back as JSON. Each reader
 * first checks for an object and the fields the part can't do without, then fills the rest with
 * defaults or leaves it empty. For sealed files, lockedAs runs on a part already read and replaces
 * what the service reported with what the sealed reference says. All of it is stateless; quotes
 * alone need the keys, to open their text.
 */
#include "chat_simple/src/server/message_parts_json.h"

#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/code_points.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/velto_emoji.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// An empty text counts as missing and gives the fallback too.
QString nonEmptyText(const Json& object, std::string_view key, const QString& fallback) {
    const QString text = json::text(object, key);
    return text.isEmpty() ? fallback : text;
}

// A missing time is written as an explicit null, so the key stays in the object.
Json dateOrNull(const std::optional<Timestamp>& time) {
    return time ? json::fromText(chatjson::isoUtc(*time)) : Json();
}

}  // namespace

std::optional<MessageQuote> MessageParts::quote(const Json& value, const MessageKeys& keys) {
    if (!value.is_object()) return std::nullopt;
    const auto id = json::integer(value, "id");
    if (!id) return std::nullopt;
    MessageQuote quote;
    quote.id = *id;
    quote.fromUserId = json::integerOr(value, "fromUserId");
    if (const Json* body = json::member(value, "body"); body && body->is_string()) {
        // Read again as an optional, so that a missing sender reaches open as none and not as the
        // default number stored above.
        const auto from = json::integer(value, "fromUserId");
        // The order matters: the sealed text must be opened whole before it is cut to 200 code
        // points, and colour works on the cut text, so its changes don't count towards the 200.
        quote.body = VeltoEmoji::colour(codepoints::first(keys.open(json::toText(*body), from), 200));
    }
    quote.kind = json::optionalText(value, "kind").value_or(QStringLiteral("text"));
    quote.name = json::text(value, "name");
    return quote;
}

// The mime decides whether there is a recording at all; seconds and durationMs may stay empty.
std::optional<MessageAudio> MessageParts::audio(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString mime = json::text(value, "mime");
    if (mime.isEmpty()) return std::nullopt;
    return MessageAudio{.mime = mime,
                        .bytes = json::integerOr(value, "bytes"),
                        .seconds = json::integer(value, "seconds"),
                        .title = json::text(value, "title"),
                        .durationMs = chatjson::truncated(value, "durationMs")};
}

// A kind is required, while a nameless file is still kept, as "file" with a general binary type.
std::optional<MessageAttachment> MessageParts::attachment(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString kind = json::text(value, "kind");
    if (kind.isEmpty()) return std::nullopt;
    return MessageAttachment{.kind = kind,
                             .name = nonEmptyText(value, "name", QStringLiteral("file")),
                             .mime = nonEmptyText(value, "mime", QStringLiteral("application/octet-stream")),
                             .bytes = json::integerOr(value, "bytes"),
                             .durationMs = chatjson::truncated(value, "durationMs")};
}

// Has three outcomes: a place with coordinates, a withheld place without them, or none.
std::optional<MessageLocation> MessageParts::location(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    MessageLocation location;
    location.updatedAt = chatjson::serverDate(value, "updatedAt");
    location.liveUntil = chatjson::serverDate(value, "liveUntil");
    location.live = json::flag(value, "live");
    const auto latitude = json::number(value, "latitude");
    const auto longitude = json::number(value, "longitude");
    // Tests presence and not value, so latitude 0 with longitude 0 is a real place. One coordinate
    // alone isn't enough.
    if (latitude && longitude) {
        location.latitude = *latitude;
        location.longitude = *longitude;
        // Rounds to whole numbers with halves away from zero: 12.5 becomes 13.
        if (const auto accuracy = json::number(value, "accuracy")) location.accuracy = std::llround(*accuracy);
        location.speed = json::number(value, "speed");
        location.avgSpeed = json::number(value, "avgSpeed");
        const Json* watched = json::member(value, "watched");
        // Stays true unless the service sends a boolean false; a missing key, null or the text
        // "false" all leave it true.
        location.watched = !(watched && watched->is_boolean() && !watched->get<bool>());
        return location;
    }
    const Json* mutual = json::member(value, "mutual");
    const Json* liveUntil = json::member(value, "liveUntil");
    // Looks at the raw members, so a liveUntil that can't be read as a date still marks the place
    // as withheld. With liveUntil null and no mutual text, the result is none.
    if ((mutual && mutual->is_string()) || (liveUntil && !liveUntil->is_null())) {
        location.withheld = true;
        return location;
    }
    return std::nullopt;
}

// Writes optional fields just when they are set. The fileKey is not written, here or for
// attachments.
Json MessageParts::toJson(const MessageAudio& audio) {
    Json out = Json::object();
    chatjson::putText(out, "mime", audio.mime);
    out["bytes"] = audio.bytes;
    if (audio.seconds) out["seconds"] = *audio.seconds;
    chatjson::putTextIf(out, "title", audio.title);
    if (audio.durationMs) out["durationMs"] = *audio.durationMs;
    return out;
}

Json MessageParts::toJson(const MessageAttachment& attachment) {
    Json out = Json::object();
    chatjson::putText(out, "kind", attachment.kind);
    chatjson::putText(out, "name", attachment.name);
    chatjson::putText(out, "mime", attachment.mime);
    out["bytes"] = attachment.bytes;
    if (attachment.durationMs) out["durationMs"] = *attachment.durationMs;
    return out;
}

Json MessageParts::toJson(const MessageLocation& location) {
    Json out = Json::object();
    if (!location.withheld) {
        out["latitude"] = location.latitude;
        out["longitude"] = location.longitude;
    }
    out["accuracy"] = location.accuracy ? Json(*location.accuracy) : Json();
    out["updatedAt"] = dateOrNull(location.updatedAt);
    out["liveUntil"] = dateOrNull(location.liveUntil);
    out["live"] = location.live;
    // Any text under mutual makes location() read this object back as withheld, since the
    // coordinates are left out above.
    if (location.withheld) out["mutual"] = "shareToSee";
    if (!location.withheld && location.speed) out["speed"] = *location.speed;
    if (!location.withheld && location.avgSpeed) out["avgSpeed"] = *location.avgSpeed;
    return out;
}

namespace {

// The file's own size inside its seal; a service that reports less than the seal has no file.
qint64 withoutSeal(qint64 reported) { return std::max<qint64>(0, reported - kSealedFileOverhead); }

}  // namespace

// Starts from a copy, so seconds stays as the service gave it, while type, title and duration come
// from the sealed reference.
MessageAudio MessageParts::lockedAs(const MessageAudio& audio, const LockedMedia& media) {
    MessageAudio locked = audio;
    locked.mime = media.mime;
    locked.title = media.title;
    // A reported 1036 bytes becomes 1000, and 20 becomes 0. Apply this once per part: a second
    // pass would take off another 36.
    locked.bytes = withoutSeal(audio.bytes);
    locked.durationMs = media.ms;
    locked.fileKey = media.fileKey;
    return locked;
}

MessageAttachment MessageParts::lockedAs(const MessageAttachment& attachment, const LockedMedia& media) {
    MessageAttachment locked = attachment;
    // The kind is replaced as well, so code that chooses by kind should look at the returned part
    // and not at the one passed in.
    locked.kind = media.kind;
    locked.name = media.name;
    locked.mime = media.mime;
    locked.bytes = withoutSeal(attachment.bytes);
    locked.durationMs = media.ms;
    locked.fileKey = media.fileKey;
    return locked;
}

}  // namespace velto
