#pragma once
// The quote of the line that a chat line answers, made from a local line or from the
// service's quote, and its one-line preview.
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"

#include <optional>

namespace velto {

struct ChatLine;

struct ChatReply {
    bool fromMe = false;
    QString text{};
    qint64 serverId = 0;
    QString lineId{};
    QString kind = QStringLiteral("text");
    QString name{};

    Json toJson() const;
    // None unless the value is an object with a text "text".
    static std::optional<ChatReply> fromJson(const Json& value);
    static ChatReply of(const ChatLine& line);
    static ChatReply fromQuote(const MessageQuote& quote, bool fromMe, const QString& lineId);
    QString preview() const;

    bool operator==(const ChatReply&) const = default;
};

}  // namespace velto
