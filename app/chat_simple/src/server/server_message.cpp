/*
 * Builds one readable message from the JSON of the chat server. The body is read no further than
 * needed, opened with the keys, unpacked when it is a media reference, and then bounded unless it
 * is a control line; each step works on the result of the one before. The media reference found on
 * the way also corrects the audio and the attachment. A value that is no object, or lacks its id
 * or text body, is refused as a whole, while gaps in the other fields leave them at a fallback.
 */
#include "chat_simple/src/server/server_message.h"

#include "account/src/services/member_name.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_parts_json.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// A text of nothing but whitespace counts as absent; other text comes back untrimmed.
std::optional<QString> unblank(const Json& object, std::string_view key) {
    const auto text = json::optionalText(object, key);
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

// An object with counts missing still gives receipts, so none means that the service sent no
// receipts object.
std::optional<MessageReceipts> receiptsOf(const Json& object) {
    const Json* receipts = json::member(object, "receipts");
    if (!receipts || !receipts->is_object()) return std::nullopt;
    return MessageReceipts{.delivered = json::integerOr(*receipts, "delivered"),
                           .members = json::integerOr(*receipts, "members"),
                           .read = json::integerOr(*receipts, "read")};
}

// The body as text. A plain text (no control line, no media reference, no sealed part within
// what the cut can reach) of megabytes is read no further than its cut to the line bound can
// reach: a sealed part that starts past it would open into text the cut drops.
QString bodyText(const Json& body) {
    // get_ref throws on a value that is not a string, so the caller checks the type first.
    const std::string& bytes = body.get_ref<const std::string&>();
    // UTF-8 takes at most four bytes a character. With a limit of 1000 the reach is 4004 bytes:
    // 1000 whole characters fit in any script, and one split at the end falls behind them.
    constexpr size_t reach = size_t(received_bounds::textLimit) * 4 + 4;
    constexpr std::string_view magic = "BWE2E1 ";
    // The length test comes first, so front() is not asked of an empty body. The search runs one
    // marker length past the reach, to find a marker that begins just inside it and ends outside.
    if (bytes.size() <= reach || bytes.starts_with("BW") || bytes.front() == '\x01' ||
        std::string_view(bytes).substr(0, reach + magic.size()).find(magic) != std::string_view::npos)
        return json::toText(body);
    return QString::fromUtf8(bytes.data(), qsizetype(reach));
}

}  // namespace

std::optional<ServerMessage> ServerMessage::fromJson(const Json& value, const MessageKeys& keys) {
    if (!value.is_object()) return std::nullopt;
    const auto id = json::integer(value, "id");
    const Json* rawBody = json::member(value, "body");
    if (!id || !rawBody || !rawBody->is_string()) return std::nullopt;

    ServerMessage message;
    message.id = *id;
    const auto from = json::integer(value, "fromUserId");
    const QString raw = bodyText(*rawBody);
    // The sender goes in as an optional, so an absent one is not passed off as user 0.
    const QString opened = keys.openWithin(raw, from);
    // Both tests are needed: a body that opening left unchanged is not kept as sealed, even if it
    // reads like the text isUnreadable looks for.
    if (opened != raw && keys.isUnreadable(opened)) message.sealed = raw;
    const auto media = LockedMedia::parse(opened);
    // A line's text is held to the composer's bound before anything reads it whole; control
    // lines are read by their own decoders.
    const QString text = media ? media->text : opened;
    message.body = VeltoEmoji::colour(ChatSignals::isControl(text) ? text : received_bounds::bounded(text, received_bounds::textLimit));
    message.audio = MessageParts::audio(value.value("audio", Json()));
    message.attachment = MessageParts::attachment(value.value("attachment", Json()));
    // The reference does not create audio or an attachment; it only corrects what the service sent
    // beside the body.
    if (media) {
        if (message.audio) message.audio = MessageParts::lockedAs(*message.audio, *media);
        if (message.attachment) message.attachment = MessageParts::lockedAs(*message.attachment, *media);
    }

    message.fromUserId = from.value_or(0);
    message.toUserId = json::integerOr(value, "toUserId");
    message.toDeviceId = json::integerOr(value, "toDeviceId");
    message.groupId = json::integerOr(value, "groupId");
    // Without a usable date the message counts as sent now, so reading the same JSON twice can
    // give two times.
    message.sentAt = chatjson::serverDate(value, "sentAt").value_or(Clock::nowUtc());
    message.location = MessageParts::location(value.value("location", Json()));
    message.ping = json::flag(value, "ping");
    message.replyTo = MessageParts::quote(value.value("replyTo", Json()), keys);
    if (const Json* thread = json::member(value, "thread"); thread && thread->is_object()) {
        message.threadId = json::optionalText(*thread, "id");
        message.threadName = json::optionalText(*thread, "name");
    }
    message.hidden = json::flag(value, "hidden");
    message.revealedAt = chatjson::serverDate(value, "revealedAt");
    message.addTo = json::integerOr(value, "addTo");
    message.expiresAt = chatjson::serverDate(value, "expiresAt");
    if (const Json* reactions = json::member(value, "reactions"); reactions && reactions->is_array())
        for (const Json& entry : *reactions) message.reactions.append(ChatReaction::allIn(entry));
    message.fromNickname = unblank(value, "fromNickname");
    // Only an empty PIN is dropped; unlike the nickname, one of blanks would stay.
    if (const auto pin = json::optionalText(value, "fromPin"); pin && !pin->isEmpty()) message.fromPin = pin;
    if (const auto transcript = unblank(value, "transcript")) {
        // A transcript that can't be opened is left out and no sealed copy is kept, unlike the
        // body.
        const QString text = keys.open(*transcript);
        if (!keys.isUnreadable(text)) message.transcript = text;
    }
    message.pinned = json::flag(value, "pinned");
    message.pinnedBy = json::integerOr(value, "pinnedBy");
    message.deliveredAt = chatjson::serverDate(value, "deliveredAt");
    message.readAt = chatjson::serverDate(value, "readAt");
    // Records that the key was there whatever its value, so a message without a read time can be
    // told from an answer that doesn't speak of one.
    message.hasReadAt = value.contains("readAt");
    // Absent means true: a message notifies unless the service says otherwise.
    message.notify = json::flag(value, "notify", true);
    message.receipts = receiptsOf(value);
    message.audience = json::text(value, "audience");
    message.audienceWith = json::integerOr(value, "audienceWith");
    message.welcome = json::flag(value, "welcome");
    return message;
}

QString ServerMessage::fromName() const {
    if (!fromNickname && !fromPin) return {};
    return MemberName::of(fromNickname, fromPin);
}

}  // namespace velto
