/*
 * Parses the socket's text once and picks the frame's kind by its "type"; what it can't place
 * becomes Other instead of an error, so the caller gets a frame for any text.
 */
#include "chat_simple/src/server/socket_frame.h"

#include "api_client/src/api_client.h"

namespace velto {

namespace {

std::optional<std::chrono::seconds> retryAfterOf(const Json& frame) {
    const auto seconds = ApiClient::asInt(json::member(frame, "retryAfterSeconds"));
    return seconds ? std::optional<std::chrono::seconds>(*seconds) : std::nullopt;
}

}  // namespace

SocketFrame SocketFrame::decode(const QString& text) {
    std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object()) return {Other{}};
    // Not const, so that the messages can be moved out below.
    Json& frame = *parsed;
    const QString type = json::text(frame, "type");
    if (type == QLatin1String("connected")) return {Connected{json::text(frame, "connectionId")}};
    if (type == QLatin1String("messages")) {
        // Taken out of the frame rather than copied: a friend's line may be megabytes.
        Json messages;
        // Without "messages" the value stays null, and the cursor is still handed on.
        if (const auto found = frame.find("messages"); found != frame.end()) messages = std::move(*found);
        return {Messages{std::move(messages), ApiClient::asInt(json::member(frame, "cursor"))}};
    }
    if (type == QLatin1String("probes")) {
        const Json* list = json::member(frame, "probes");
        // A missing list makes the frame Other, while an empty array gives Probes without entries.
        if (!list || !list->is_array()) return {Other{}};
        Probes probes;
        for (const Json& entry : *list) {
            if (entry.is_object()) probes.probes.push_back(entry);
        }
        return {std::move(probes)};
    }
    if (type == QLatin1String("replaced")) {
        // Any other reason, or none, leaves tooManyOnline false.
        return {Replaced{json::text(frame, "reason") == QLatin1String("too many online"), retryAfterOf(frame)}};
    }
    if (type == QLatin1String("error")) return {Failure{ApiClient::asInt(json::member(frame, "status")), retryAfterOf(frame)}};
    return {Other{}};
}

}  // namespace velto
