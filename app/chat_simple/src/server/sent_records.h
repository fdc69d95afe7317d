#pragma once
// The answers of the sending calls: a text posted (or scheduled instead), a delayed or held
// send, and a file, place or ping posted.
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <optional>

namespace velto {

struct ScheduledSend {
    qint64 scheduledId = 0;
    std::optional<Timestamp> sendAt{};
    std::optional<QString> held{};
    QString detail{};
    bool sent = false;
    qint64 id = 0;  // the message id once the send took place

    // None without an integer "scheduledId".
    static std::optional<ScheduledSend> fromJson(const Json& value);
};

struct SentMessage {
    qint64 id = 0;
    std::optional<MessageAttachment> attachment{};
    std::optional<MessageLocation> location{};
    std::optional<QString> held{};

    static SentMessage fromJson(const Json& answer);
    // What the service holds instead of delivering now: "messages" or "pings", else none.
    static std::optional<QString> heldIn(const Json& answer);
};

struct TextSent {
    qint64 id = 0;  // 0 when the service scheduled the line instead of posting it
    std::optional<Timestamp> sentAt{};
    std::optional<QString> held{};
    QString audience{};
    qint64 audienceWith = 0;
    std::optional<ScheduledSend> scheduled{};
};

}  // namespace velto
