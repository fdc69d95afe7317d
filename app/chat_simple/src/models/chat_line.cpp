#include "chat_simple/src/models/chat_line.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/models/chat_json.h"

namespace velto {

using namespace chatjson;

namespace {

void putPositive(Json& out, const char* key, qint64 value) {
    if (value > 0) out[key] = value;
}

template <typename Part>
void putPart(Json& out, const char* key, const SharedPart<Part>& part) {
    if (part) out[key] = part->toJson();
}

template <typename Part>
std::optional<Part> readPart(const Json& value, std::string_view key) {
    const Json* member = json::member(value, key);
    return member ? Part::fromJson(*member) : std::nullopt;
}

QStringList uniqueTexts(const Json& value, std::string_view key) {
    QStringList result;
    for (const QString& text : json::texts(value, key)) {
        if (!result.contains(text)) result.append(text);
    }
    return result;
}

QList<ChatReaction> readReactions(const Json& value) {
    QList<ChatReaction> result;
    const Json* list = json::member(value, "reactions");
    if (!list || !list->is_array()) return result;
    for (const Json& entry : *list) {
        if (auto reaction = ChatReaction::fromJson(entry)) result.append(*reaction);
    }
    return result;
}

// Whatever stands under "at" is read through its text form, as the store has always done.
std::optional<Timestamp> readLineTime(const Json& value) {
    const Json* at = json::member(value, "at");
    if (!at) return parseIsoTime(QStringLiteral("null"));
    return parseIsoTime(at->is_string() ? json::toText(*at) : QString::fromUtf8(json::dump(*at)));
}

}  // namespace

Json ChatLine::toJson() const {
    const ChatLineExtras& more = extras();
    Json out = Json::object();
    putText(out, "id", id);
    putText(out, "text", text);
    putText(out, "at", isoUtc(at));
    out["fromMe"] = fromMe;
    if (status != ChatStatus::sent) putText(out, "status", nameOf(status));
    if (serverId != 0) out["serverId"] = serverId;
    putPart(out, "audio", audio);
    putPart(out, "attachment", attachment);
    putPart(out, "location", location);
    putFlagIf(out, "ping", ping);
    putTextIf(out, "toDevice", more.toDevice);
    putPart(out, "replyTo", replyTo);
    putDate(out, "sendAt", more.sendAt);
    putPositive(out, "scheduledId", more.scheduledId);
    putFlagIf(out, "pinned", pinned);
    putDate(out, "readAt", readAt);
    putDate(out, "deliveredAt", deliveredAt);
    putOptionalText(out, "held", more.held);
    putTextIf(out, "heldDetail", more.heldDetail);
    if (!threads.isEmpty()) {
        Json list = Json::array();
        for (const QString& thread : threads) list.push_back(json::fromText(thread));
        out["threads"] = std::move(list);
    }
    putFlagIf(out, "hidden", hidden);
    putDate(out, "revealedAt", more.revealedAt);
    putDate(out, "theirReactionAt", more.theirReactionAt);
    if (!reactions.isEmpty()) {
        Json list = Json::array();
        for (const ChatReaction& reaction : reactions) list.push_back(reaction.toJson());
        out["reactions"] = std::move(list);
    }
    if (more.addTo != 0) out["addTo"] = more.addTo;
    putDate(out, "expiresAt", more.expiresAt);
    putPositive(out, "friendRequestId", more.friendRequestId);
    putOptionalText(out, "friendRequestAnswer", more.friendRequestAnswer);
    putPositive(out, "deleteRequestId", more.deleteRequestId);
    putOptionalText(out, "deleteRequestAnswer", more.deleteRequestAnswer);
    putTextIf(out, "transcript", more.transcript);
    putTextIf(out, "sealed", more.sealed);
    putPositive(out, "fromUserId", fromUserId);
    putTextIf(out, "fromName", fromName);
    putFlagIf(out, "notice", notice);
    putPositive(out, "groupInvite", more.groupInvite);
    putOptionalText(out, "groupInviteAnswer", more.groupInviteAnswer);
    if (more.system.is_object() && !more.system.empty()) out["system"] = more.system;
    putTextIf(out, "clientId", more.clientId);
    putPart(out, "call", call);
    putTextIf(out, "audience", more.audience);
    putPositive(out, "audienceWith", more.audienceWith);
    putFlagIf(out, "welcome", welcome);
    return out;
}

std::optional<ChatLine> ChatLine::fromJson(const Json& value) {
    const QString id = json::text(value, "id");
    const auto text = json::optionalText(value, "text");
    const auto at = readLineTime(value);
    if (id.isEmpty() || !text || !at) return std::nullopt;
    ChatLine line{.id = id, .text = *text, .at = *at, .fromMe = json::flag(value, "fromMe")};
    ChatLineExtras more;
    line.status = chatStatusNamed(json::text(value, "status")).value_or(ChatStatus::sent);
    line.serverId = json::integerOr(value, "serverId");
    line.audio = readPart<ChatAudio>(value, "audio");
    line.attachment = readPart<ChatAttachment>(value, "attachment");
    line.location = readPart<ChatLocation>(value, "location");
    line.ping = json::flag(value, "ping");
    more.toDevice = json::text(value, "toDevice");
    line.replyTo = readPart<ChatReply>(value, "replyTo");
    more.sendAt = lineDate(value, "sendAt");
    more.scheduledId = json::integerOr(value, "scheduledId");
    line.pinned = json::flag(value, "pinned");
    line.readAt = lineDate(value, "readAt");
    line.deliveredAt = lineDate(value, "deliveredAt");
    more.held = json::optionalText(value, "held");
    more.heldDetail = json::text(value, "heldDetail");
    line.threads = uniqueTexts(value, "threads");
    line.hidden = json::flag(value, "hidden");
    more.revealedAt = lineDate(value, "revealedAt");
    more.theirReactionAt = lineDate(value, "theirReactionAt");
    line.reactions = readReactions(value);
    more.addTo = json::integerOr(value, "addTo");
    more.expiresAt = lineDate(value, "expiresAt");
    more.friendRequestId = json::integerOr(value, "friendRequestId");
    more.friendRequestAnswer = json::optionalText(value, "friendRequestAnswer");
    more.deleteRequestId = json::integerOr(value, "deleteRequestId");
    more.deleteRequestAnswer = json::optionalText(value, "deleteRequestAnswer");
    more.transcript = json::text(value, "transcript");
    more.sealed = json::text(value, "sealed");
    line.fromUserId = json::integerOr(value, "fromUserId");
    line.fromName = json::text(value, "fromName");
    line.notice = json::flag(value, "notice");
    more.groupInvite = json::integerOr(value, "groupInvite");
    more.groupInviteAnswer = json::optionalText(value, "groupInviteAnswer");
    if (const Json* system = json::member(value, "system"); system && system->is_object() && !system->empty()) {
        more.system = *system;
    }
    more.clientId = json::text(value, "clientId");
    line.call = readPart<ChatCall>(value, "call");
    more.audience = json::text(value, "audience");
    more.audienceWith = json::integerOr(value, "audienceWith");
    line.welcome = json::flag(value, "welcome");
    if (more != ChatLineExtras{}) line.editExtras() = std::move(more);
    // A line cannot still be on its way after a restart without a client id to repeat it
    // under, nor over a direct link that no longer exists.
    if (line.status == ChatStatus::sending && (line.extras().clientId.isEmpty() || (line.attachment && line.attachment->direct))) {
        line.status = ChatStatus::failed;
    }
    return line;
}

ChatLine ChatLine::copyWith(const ChatLineChanges& c) const {
    ChatLine copy = *this;
    if (c.at) copy.at = *c.at;
    if (c.attachment) copy.attachment = c.attachment;
    if (c.audience) copy.editExtras().audience = *c.audience;
    if (c.audienceWith) copy.editExtras().audienceWith = *c.audienceWith;
    if (c.audio) copy.audio = c.audio;
    if (c.clientId) copy.editExtras().clientId = *c.clientId;
    if (c.deleteRequestAnswer) copy.editExtras().deleteRequestAnswer = c.deleteRequestAnswer;
    if (c.deliveredAt) copy.deliveredAt = c.deliveredAt;
    if (c.groupInviteAnswer) copy.editExtras().groupInviteAnswer = c.groupInviteAnswer;
    if (c.held) copy.editExtras().held = c.held;
    if (c.heldDetail) copy.editExtras().heldDetail = *c.heldDetail;
    if (c.location) copy.location = c.location;
    if (c.pinned) copy.pinned = *c.pinned;
    if (c.reactions) copy.reactions = *c.reactions;
    if (c.readAt) copy.readAt = c.readAt;
    if (c.revealedAt) copy.editExtras().revealedAt = c.revealedAt;
    if (c.scheduledId) copy.editExtras().scheduledId = *c.scheduledId;
    if (c.sendAt) copy.editExtras().sendAt = c.sendAt;
    if (c.serverId) copy.serverId = *c.serverId;
    if (c.status) copy.status = *c.status;
    if (c.text) copy.text = *c.text;
    if (c.threads) copy.threads = *c.threads;
    if (c.transcript) copy.editExtras().transcript = *c.transcript;
    copy.extrasPart.dropIfDefault();
    return copy;
}

QString ChatLine::preview() const {
    QString label;
    if (attachment) {
        label = QStringLiteral(u"📎 ") + attachment->name;
    } else if (location) {
        const bool live = location->liveMinutes != 0 || location->liveUntil;
        label = live ? QStringLiteral(u"📍 Live location") : QStringLiteral(u"📍 Location");
    }
    QString result;
    if (!label.isEmpty()) {
        result = text.isEmpty() ? label : label + QStringLiteral(u" · ") + text;
    } else if (audio && text.isEmpty()) {
        result = QStringLiteral(u"🎤 ") + (audio->title.isEmpty() ? QStringLiteral("Voice note") : audio->title);
    } else if (ping && text.isEmpty()) {
        result = QStringLiteral("ping");
    } else if (hidden && !fromMe && !extras().revealedAt) {
        result = QStringLiteral(u"🔒 Guarantee read message");
    } else if (extras().groupInvite >= 1 && text.isEmpty()) {
        result = QStringLiteral(u"👥 Invitation to a group");
    } else if (call) {
        result = QStringLiteral(u"📞 ") + text;
    } else {
        result = text;
    }
    return status == ChatStatus::scheduled ? QStringLiteral(u"🕓 ") + result : result;
}

}  // namespace velto
