/*
 * Reads the JSON answers of the sending calls into records; a scheduled send can be refused, while
 * a SentMessage comes out of any answer, with 0 for an absent id.
 */
#include "chat_simple/src/server/sent_records.h"

#include "api_client/src/api_client.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_parts_json.h"

namespace velto {

std::optional<ScheduledSend> ScheduledSend::fromJson(const Json& value) {
    const auto scheduledId = json::integer(value, "scheduledId");
    if (!scheduledId) return std::nullopt;
    ScheduledSend scheduled;
    scheduled.scheduledId = *scheduledId;
    scheduled.sendAt = chatjson::serverDate(value, "sendAt");
    // An empty "held" counts as none, so a value here has text in it. Other words are kept as they
    // came, unlike in heldIn.
    if (const auto held = json::optionalText(value, "held"); held && !held->isEmpty()) scheduled.held = held;
    scheduled.detail = json::text(value, "detail");
    // A missing status, or one other than "sent", leaves the send counted as still waiting.
    scheduled.sent = json::text(value, "status") == QLatin1String("sent");
    scheduled.id = json::integerOr(value, "id");
    return scheduled;
}

SentMessage SentMessage::fromJson(const Json& answer) {
    return SentMessage{.id = ApiClient::asInt(json::member(answer, "id")).value_or(0),
                       .attachment = MessageParts::attachment(answer.value("attachment", Json())),
                       .location = MessageParts::location(answer.value("location", Json())),
                       .held = heldIn(answer)};
}

std::optional<QString> SentMessage::heldIn(const Json& answer) {
    const QString held = json::text(answer, "held");
    // A word outside these two is dropped, so callers need to handle just both.
    if (held == QLatin1String("messages") || held == QLatin1String("pings")) return held;
    return std::nullopt;
}

}  // namespace velto
