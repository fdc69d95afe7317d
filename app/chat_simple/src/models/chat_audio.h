#pragma once
// A voice note of a chat line, as the chat store keeps it.
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"

#include <optional>

namespace velto {

struct ChatAudio {
    QString mime{};
    qint64 bytes = 0;
    std::optional<qint64> seconds{};
    QString path{};
    QString title{};
    std::optional<qint64> durationMs{};
    QString fileKey{};

    Json toJson() const;
    // None unless the value is an object with a non-empty "mime".
    static std::optional<ChatAudio> fromJson(const Json& value);
    static ChatAudio fromServer(const MessageAudio& part);
    ChatAudio copyWith(const QString& newTitle) const;

    // The length in whole seconds: from durationMs when it is above 0, else the given seconds.
    std::optional<qint64> lengthSeconds() const;

    bool operator==(const ChatAudio&) const = default;
};

// durationMs / 1000, rounded half away from zero.
qint64 roundedSeconds(qint64 durationMs);

}  // namespace velto
