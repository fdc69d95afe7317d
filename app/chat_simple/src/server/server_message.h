#pragma once
// One message as the chat server hands it over (poll, socket frame, history, push), already
// readable: its body opened through the device keys, a sealed media reference unpacked, and
// the sizes and names of sealed files corrected. The chat engine turns it into a chat line.
#include "chat_simple/src/models/chat_reaction.h"
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <optional>

namespace velto {

class MessageKeys;

struct MessageReceipts {
    qint64 delivered = 0;
    qint64 members = 0;
    qint64 read = 0;
};

struct ServerMessage {
    qint64 id = 0;
    QString body{};
    // The sealed body as it came when no key of this device opened it.
    QString sealed{};
    qint64 fromUserId = 0;
    qint64 toUserId = 0;
    qint64 toDeviceId = 0;
    qint64 groupId = 0;
    Timestamp sentAt{};
    std::optional<MessageAudio> audio{};
    std::optional<MessageAttachment> attachment{};
    std::optional<MessageLocation> location{};
    bool ping = false;
    std::optional<MessageQuote> replyTo{};
    std::optional<QString> threadId{};
    std::optional<QString> threadName{};
    bool hidden = false;
    std::optional<Timestamp> revealedAt{};
    qint64 addTo = 0;
    std::optional<Timestamp> expiresAt{};
    QList<ChatReaction> reactions{};
    std::optional<QString> fromNickname{};
    std::optional<QString> fromPin{};
    std::optional<QString> transcript{};
    bool pinned = false;
    qint64 pinnedBy = 0;
    std::optional<Timestamp> deliveredAt{};
    std::optional<Timestamp> readAt{};
    bool hasReadAt = false;
    bool notify = true;
    std::optional<MessageReceipts> receipts{};
    QString audience{};
    qint64 audienceWith = 0;
    bool welcome = false;
    // Set by the chat engine on a copy taken during a catch-up; never read from the service.
    bool backlog = false;

    // None without an integer "id" and a text "body". Opening never waits: the answer went
    // through DeviceKeys.prepare before it is read.
    static std::optional<ServerMessage> fromJson(const Json& value, const MessageKeys& keys);
    // "" without a nickname or PIN, else the member's name made from them.
    QString fromName() const;
};

}  // namespace velto
