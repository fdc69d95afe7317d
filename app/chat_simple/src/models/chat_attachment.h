#pragma once
// A file, picture, video or sound of a chat line, with the marks its name carries (video
// notes, selfies, call recordings, reaction pictures, shared conversations) and its length.
// The chats list, the conversation page, albums and the chat media store read these.
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"

#include <optional>

namespace velto {

struct ChatAttachment {
    QString kind{};
    QString name{};
    QString mime{};
    qint64 bytes = 0;
    QString path{};
    bool direct = false;
    std::optional<qint64> durationMs{};
    QString fileKey{};

    Json toJson() const;
    // None unless the value is an object with a non-empty text "kind" and a text "name".
    static std::optional<ChatAttachment> fromJson(const Json& value);
    static ChatAttachment fromServer(const MessageAttachment& part);
    ChatAttachment copyWith(const QString& newPath) const;

    bool isVideoMessage() const;
    bool isCallRecording() const;
    bool isSelfie() const;
    bool isSelfieVideo() const;
    bool isSelfieSend() const;
    bool isReactionPicture() const;
    bool isConversationShare() const;
    QString conversationShareTitle() const;

    // The short word shown instead of a machine-made name ("Photo", "Video note"), or the name.
    QString label() const;
    std::optional<qint64> lengthSeconds() const;
    std::optional<qint64> videoSeconds() const;
    QString lengthText() const;

    static QString labelOf(const QString& name, const QString& kind);
    static bool generatedName(const QString& name);
    // "video-message-<ms>-<s>s.mp4"; the seconds part only for a length above 0.
    static QString videoMessageName(qint64 nowMillis, std::optional<double> seconds = std::nullopt);
    // "m:ss" below an hour, "h:mm:ss" from an hour; empty for none, 0 or less.
    static QString lengthOf(std::optional<qint64> seconds);

    bool operator==(const ChatAttachment&) const = default;
};

}  // namespace velto
