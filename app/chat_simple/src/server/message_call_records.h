#pragma once
// The records of the calls on existing messages and chats: a sent message's delivery details,
// a pin, a revealed hidden body, and the service's settings for the chat with one friend.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <optional>

namespace velto {

struct MessageInfo {
    Timestamp sentAt{};  // now when the answer has none
    std::optional<Timestamp> deliveredAt{};
    std::optional<Timestamp> readAt{};
    std::optional<Timestamp> repliedAt{};
    std::optional<Timestamp> editedAt{};

    static MessageInfo fromJson(const Json& value);
};

struct MessagePin {
    qint64 messageId = 0;
    std::optional<Timestamp> pinnedAt{};
    qint64 pinnedBy = 0;

    // None without a "messageId" that reads as an integer.
    static std::optional<MessagePin> fromJson(const Json& value);
};

struct RevealedBody {
    QString body;
    std::optional<Timestamp> revealedAt;
};

struct ConversationLimits {
    std::optional<qint64> maxPerMinute{};
    std::optional<qint64> unreadLimit{};
    qint64 unread = 0;
    bool callsToVoicemail = false;
    bool appearOffline = false;
    bool noMessages = false;
    bool noCalls = false;
    bool noPings = false;
    std::optional<Timestamp> noMessagesUntil{};
    std::optional<Timestamp> noCallsUntil{};
    std::optional<Timestamp> noPingsUntil{};
    std::optional<qint64> disappearHours{};
    std::optional<qint64> autoDelayMinutes{};

    static ConversationLimits fromJson(const Json& value);
};

}  // namespace velto
