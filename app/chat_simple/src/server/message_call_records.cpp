/*
 * Maps the answers about a sent message, a pin and a chat's settings onto plain records. Only the
 * pin can be refused, since without a message id it refers to nothing; the other two return a
 * record with missing values left as none or replaced by a default.
 */
#include "chat_simple/src/server/message_call_records.h"

#include "api_client/src/api_client.h"
#include "chat_simple/src/models/chat_json.h"
#include "toolkit_core/src/clock.h"

namespace velto {

using chatjson::serverDate;

MessageInfo MessageInfo::fromJson(const Json& value) {
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // new field goes in the same place in both.
    return MessageInfo{.sentAt = serverDate(value, "sentAt").value_or(Clock::nowUtc()),
                       .deliveredAt = serverDate(value, "deliveredAt"),
                       .readAt = serverDate(value, "readAt"),
                       .repliedAt = serverDate(value, "repliedAt"),
                       .editedAt = serverDate(value, "editedAt")};
}

// Unlike the group records, the id just has to read as an integer; its sign is not checked. An
// unreadable "pinnedBy" becomes 0 and does not cost the pin.
std::optional<MessagePin> MessagePin::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = ApiClient::asInt(json::member(value, "messageId"));
    if (!id) return std::nullopt;
    return MessagePin{.messageId = *id,
                      .pinnedAt = serverDate(value, "pinnedAt"),
                      .pinnedBy = ApiClient::asInt(json::member(value, "pinnedBy")).value_or(0)};
}

// The optional numbers keep "not given" apart from a real 0, so callers should test them before
// use.
ConversationLimits ConversationLimits::fromJson(const Json& value) {
    return ConversationLimits{.maxPerMinute = json::integer(value, "maxPerMinute"),
                              .unreadLimit = json::integer(value, "unreadLimit"),
                              .unread = json::integerOr(value, "unread"),
                              .callsToVoicemail = json::flag(value, "callsToVoicemail"),
                              .appearOffline = json::flag(value, "appearOffline"),
                              .noMessages = json::flag(value, "noMessages"),
                              .noCalls = json::flag(value, "noCalls"),
                              .noPings = json::flag(value, "noPings"),
                              .noMessagesUntil = serverDate(value, "noMessagesUntil"),
                              .noCallsUntil = serverDate(value, "noCallsUntil"),
                              .noPingsUntil = serverDate(value, "noPingsUntil"),
                              .disappearHours = json::integer(value, "disappearHours"),
                              .autoDelayMinutes = json::integer(value, "autoDelayMinutes")};
}

}  // namespace velto
