#pragma once
// One line of a conversation as the app keeps it: text, media, place, delivery state,
// receipts, quote, reactions, threads, schedule, requests and notices. The chat engine makes
// and replaces lines and keeps them in its store through toJson/fromJson; screens read them.
#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/models/chat_audio.h"
#include "chat_simple/src/models/chat_call.h"
#include "chat_simple/src/models/chat_line_extras.h"
#include "chat_simple/src/models/chat_location.h"
#include "chat_simple/src/models/chat_reaction.h"
#include "chat_simple/src/models/chat_reply.h"
#include "chat_simple/src/models/chat_status.h"
#include "chat_simple/src/models/optional_time.h"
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
    bool ping = false;
    bool pinned = false;
    bool hidden = false;
    bool notice = false;
    bool welcome = false;
    qint64 serverId = 0;
    SharedPart<ChatAudio> audio{};
    SharedPart<ChatAttachment> attachment{};
    SharedPart<ChatLocation> location{};
    SharedPart<ChatReply> replyTo{};
    OptionalTime readAt{};
    OptionalTime deliveredAt{};
    // Few lines have threads or reactions, so each list costs a pointer while it is empty.
    ListPart<QStringList> threads{};  // insertion order, no duplicates
    ListPart<QList<ChatReaction>> reactions{};
    qint64 fromUserId = 0;
    QString fromName{};
    SharedPart<ChatCall> call{};
    // Kept apart so that the many lines without them stay small; see extras() below.
    EditablePart<ChatLineExtras> extrasPart{};

    // The rarely present parts, the defaults when the line has none.
    const ChatLineExtras& extras() const { return extrasPart.get(); }
    // The parts to change; copies of this line keep the values they had.
    ChatLineExtras& editExtras() { return extrasPart.edit(); }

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
