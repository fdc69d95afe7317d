#pragma once
// One line of a conversation as the app keeps it: text, media, place, delivery state,
// receipts, quote, reactions, threads, schedule, requests and notices. The chat engine makes
// and replaces lines and keeps them in its store through toJson/fromJson; screens read them.
#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/models/chat_audio.h"
#include "chat_simple/src/models/chat_call.h"
#include "chat_simple/src/models/chat_location.h"
#include "chat_simple/src/models/chat_reaction.h"
#include "chat_simple/src/models/chat_reply.h"
#include "chat_simple/src/models/chat_status.h"
#include "chat_simple/src/models/shared_part.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace velto {

// The values copyWith may replace; an empty member keeps the old value.
struct ChatLineChanges {
    std::optional<Timestamp> at{};
    std::optional<ChatAttachment> attachment{};
    std::optional<QString> audience{};
    std::optional<qint64> audienceWith{};
    std::optional<ChatAudio> audio{};
    std::optional<QString> clientId{};
    std::optional<QString> deleteRequestAnswer{};
    std::optional<Timestamp> deliveredAt{};
    std::optional<QString> groupInviteAnswer{};
    std::optional<QString> held{};
    std::optional<QString> heldDetail{};
    std::optional<ChatLocation> location{};
    std::optional<bool> pinned{};
    std::optional<QList<ChatReaction>> reactions{};
    std::optional<Timestamp> readAt{};
    std::optional<Timestamp> revealedAt{};
    std::optional<qint64> scheduledId{};
    std::optional<Timestamp> sendAt{};
    std::optional<qint64> serverId{};
    std::optional<ChatStatus> status{};
    std::optional<QString> text{};
    std::optional<QStringList> threads{};
    std::optional<QString> transcript{};
};

struct ChatLine {
    QString id{};
    QString text{};
    Timestamp at{};
    bool fromMe = false;
    ChatStatus status = ChatStatus::sent;
    qint64 serverId = 0;
    SharedPart<ChatAudio> audio{};
    SharedPart<ChatAttachment> attachment{};
    SharedPart<ChatLocation> location{};
    bool ping = false;
    QString toDevice{};
    SharedPart<ChatReply> replyTo{};
    std::optional<Timestamp> sendAt{};
    qint64 scheduledId = 0;
    bool pinned = false;
    std::optional<Timestamp> readAt{};
    std::optional<Timestamp> deliveredAt{};
    std::optional<QString> held{};
    QString heldDetail{};
    QStringList threads{};  // insertion order, no duplicates
    bool hidden = false;
    std::optional<Timestamp> revealedAt{};
    std::optional<Timestamp> theirReactionAt{};
    QList<ChatReaction> reactions{};
    qint64 addTo = 0;
    std::optional<Timestamp> expiresAt{};
    qint64 friendRequestId = 0;
    std::optional<QString> friendRequestAnswer{};
    qint64 deleteRequestId = 0;
    std::optional<QString> deleteRequestAnswer{};
    QString transcript{};
    // The body as it came while no key of this device opened it; empty once it was opened.
    QString sealed{};
    qint64 fromUserId = 0;
    QString fromName{};
    bool notice = false;
    qint64 groupInvite = 0;
    std::optional<QString> groupInviteAnswer{};
    Json system{};  // an object of details, or null for none
    QString clientId{};
    SharedPart<ChatCall> call{};
    QString audience{};
    qint64 audienceWith = 0;
    bool welcome = false;

    Json toJson() const;
    // None unless "id" is a non-empty text, "text" a text and "at" a date; a stored line that
    // is still sending without a client id, or with a direct file, reads back as failed.
    static std::optional<ChatLine> fromJson(const Json& value);
    ChatLine copyWith(const ChatLineChanges& changes) const;
    // The line as one line of text, as the chat export writes it.
    QString preview() const;

    bool operator==(const ChatLine&) const = default;
};

}  // namespace velto
