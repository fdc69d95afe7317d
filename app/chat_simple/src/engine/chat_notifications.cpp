/*
 * Turns pushed messages into local notices and keeps the per-chat sound, mute and voicemail
 * choices in the preferences. A push goes through showFromPush, which filters it and picks the
 * words with messageOf and wordsOf, then through showLine, which applies the mute and sound
 * choices and shows it. Notice id and payload are both derived from the sender, so clearFor can
 * cancel the notice and peerOf can find the chat again. Chats are keyed as "u" plus the user id in
 * the stored choices, and each setter rewrites the whole stored list or map.
 */
#include "chat_simple/src/engine/chat_notifications.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

constexpr qsizetype shownBodyLength = 300;

QString chatKeyOf(qint64 userId) { return QStringLiteral("u") + QString::number(userId); }

QString wordsOfAttachment(const Json& attachment) {
    QString mime = json::text(attachment, "mime");
    if (mime.isEmpty()) mime = json::text(attachment, "mimeType");
    if (mime.startsWith(QLatin1String("image/"))) return QStringLiteral("Sent a picture");
    if (mime.startsWith(QLatin1String("video/"))) return QStringLiteral("Sent a video");
    return QStringLiteral("Sent a file");
}

// A JSON null counts as absent, so "readAt": null still means unread and "groupId": null a direct
// message.
bool present(const Json& message, std::string_view key) {
    const Json* value = json::member(message, key);
    return value && !value->is_null();
}

}  // namespace

ChatNotifications::ChatNotifications(Preferences& prefs, VeltoNotifications& notices)
    : prefs_(prefs), notices_(notices) {}

ChatNotifications& ChatNotifications::instance() {
    static ChatNotifications notifications(Preferences::instance(), VeltoNotifications::instance());
    return notifications;
}

// Maps a user id into 100000 to 999999, clear of the id 1 used for the general notice: 1234567
// leaves 334567 and gives 434567. The remainder of a negative id is negative in C++, so it is
// shifted up first: -1 becomes 899999 and gives 999999.
int ChatNotifications::noticeIdOf(qint64 userId) {
    qint64 rest = userId % 900000;
    if (rest < 0) rest += 900000;
    return int(100000 + rest);
}

QCoro::Task<> ChatNotifications::showLine(qint64 userId, std::optional<qint64> messageId, QString words) {
    const QString key = chatKeyOf(userId);
    if (mutedChats().contains(key)) co_return;
    // The message id keeps one message from raising two notices. Without an id this check is
    // skipped and the notice is shown.
    if (messageId && !notices_.firstNotice(QStringLiteral("m") + QString::number(*messageId))) co_return;
    const std::optional<QString> sound = sounds().value(key);
    NoticeOptions options;
    options.id = noticeIdOf(userId);
    options.silent = sound == QLatin1String("none");
    // Drops the six characters of "phone:", so "phone:bell" gives "bell". For "phone:default", or
    // a chat with no stored sound, no sound address is set and the notice keeps the default.
    if (sound && sound->startsWith(QLatin1String("phone:")) && *sound != QLatin1String("phone:default")) {
        options.soundUri = sound->mid(6);
    }
    const QString title = hooks.friends ? hooks.friends->labelOf(userId) : QString();
    co_await notices_.show(title, words, QStringLiteral("chat:") + QString::number(userId), options);
}

QCoro::Task<> ChatNotifications::showFromPush(Json data) {
    if (json::text(data, "type") != QLatin1String("sync")) co_return;
    VeltoNotifications::hooks.channelId = QStringLiteral("chat");
    VeltoNotifications::hooks.channelName = QStringLiteral("Messages");
    co_await notices_.start();
    const std::optional<Json> message = messageOf(data);
    // A push without a usable message still tells the member that something came. Its empty
    // payload names no chat, so peerOf gives none for it.
    if (!message) {
        NoticeOptions options;
        options.id = 1;
        co_await notices_.show(QStringLiteral("Velto One"), QStringLiteral("New message"), QString(), options);
        co_return;
    }
    const Json* to = json::member(data, "userId");
    // The id may come as a number or as text; 7 and "7" both give 7. Absent or unreadable, it
    // becomes 0, which matches no sender because those must be positive.
    const qint64 pushedTo = to ? (to->is_string() ? json::toText(*to) : QString::fromStdString(to->dump())).toLongLong() : 0;
    const qint64 sender = chatjson::truncated(*message, "fromUserId").value_or(0);
    const QString body = json::text(*message, "body");
    // Drops messages without a valid sender, the member's own messages sent from elsewhere, and
    // group messages, as the notices here are keyed by one sender.
    if (sender <= 0 || sender == pushedTo || present(*message, "groupId")) co_return;
    // Control bodies carry signals between apps, not words to read. A friend request is the one
    // kind that is announced.
    if (ChatSignals::isControl(body) && !FriendRequestSignal::decode(body)) co_return;
    if (!json::flag(*message, "notify", true) || present(*message, "readAt")) co_return;
    // Restored before showLine asks the friends list for the sender's label, which becomes the
    // notice's title.
    if (hooks.friends) {
        auto restoring = hooks.friends->restore();
        co_await restoring;
    }
    co_await showLine(sender, json::integer(*message, "id"), wordsOf(*message));
}

// Accepts the message as an object or as JSON text inside a string. Each other form gives none,
// which showFromPush turns into the general notice.
std::optional<Json> ChatNotifications::messageOf(const Json& data) {
    const Json* message = json::member(data, "message");
    if (!message) return std::nullopt;
    if (message->is_object()) return *message;
    if (!message->is_string() || message->get_ref<const std::string&>().empty()) return std::nullopt;
    std::optional<Json> decoded = json::parse(QByteArray::fromStdString(message->get<std::string>()));
    if (!decoded || !decoded->is_object()) {
        debugLine(QStringLiteral("chat push: the message is not a JSON object"));
        return std::nullopt;
    }
    return decoded;
}

// The order protects content: hidden and locked messages, friend requests and session invitations
// get fixed words before the body itself may be shown. Media are named only when the body is
// blank.
QString ChatNotifications::wordsOf(const Json& message) {
    if (json::flag(message, "hidden")) return QStringLiteral("Sent a Guarantee read message");
    const QString body = json::text(message, "body").trimmed();
    if (SealedBodies::isLocked(body)) return QStringLiteral("Sent a message");
    if (FriendRequestSignal::decode(body)) return QStringLiteral("Sent you a friend request");
    if (auto invite = VeltoChat::sessionInvite(body)) return *invite;
    // A body of 300 units is shown whole; one of 301 is cut to the first 300 plus an ellipsis.
    if (!body.isEmpty()) return body.size() <= shownBodyLength ? body : body.left(shownBodyLength) + QStringLiteral("…");
    if (present(message, "audio")) return QStringLiteral("Sent a voice note");
    if (present(message, "location")) return QStringLiteral("Shared a location");
    const Json* attachment = json::member(message, "attachment");
    if (!attachment || !attachment->is_object()) return QStringLiteral("Sent a message");
    return wordsOfAttachment(*attachment);
}

// Reads back the payload that showLine writes: "chat:42" gives 42, while "chat:0", "chat:x" and an
// empty payload give none.
std::optional<qint64> ChatNotifications::peerOf(const QString& payload) {
    if (!payload.startsWith(QLatin1String("chat:"))) return std::nullopt;
    bool ok = false;
    const qint64 id = payload.mid(5).toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

QCoro::Task<> ChatNotifications::clearFor(qint64 userId) { co_await notices_.cancel(noticeIdOf(userId)); }

QMap<QString, QString> ChatNotifications::sounds() {
    prefs_.reload();  // the push handler may have written them from another process
    QMap<QString, QString> result;
    const std::optional<QString> stored = prefs_.getText(soundsKey);
    if (!stored) return result;
    const std::optional<Json> parsed = json::parse(stored->toUtf8());
    if (!parsed || !parsed->is_object()) return result;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        // Entries whose value is not text are skipped, so one odd entry does not cost the others.
        if (it.value().is_string()) result.insert(QString::fromStdString(it.key()), json::toText(it.value()));
    }
    return result;
}

void ChatNotifications::setSound(const QString& chatKey, const std::optional<QString>& sound) {
    // Starts from sounds(), which reloads the preferences, so choices stored by another process
    // are carried into the map written back. No sound given removes the entry; the text "none" is
    // a stored choice that means silent.
    QMap<QString, QString> all = sounds();
    if (sound) all.insert(chatKey, *sound);
    else all.remove(chatKey);
    Json object = Json::object();
    for (auto it = all.begin(); it != all.end(); ++it) object[it.key().toStdString()] = json::fromText(it.value());
    if (!prefs_.setText(soundsKey, QString::fromUtf8(json::dump(object)))) {
        debugLine(QStringLiteral("chat sounds: the preferences could not be written"));
    }
}

// Each entry reads "key|milliseconds", such as "u42|5000". Entries of another shape or without a
// readable number are skipped.
QMap<QString, Timestamp> ChatNotifications::muteEnds() {
    QMap<QString, Timestamp> ends;
    for (const QString& entry : prefs_.getTextList(muteEndsKey).value_or(QStringList())) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        if (parts.size() != 2 || parts[1].isEmpty()) continue;
        bool ok = false;
        const qint64 millis = parts[1].toLongLong(&ok);
        if (ok) ends.insert(parts[0], Timestamp::fromMillis(millis));
    }
    return ends;
}

QSet<QString> ChatNotifications::mutedChats() {
    const QMap<QString, Timestamp> ends = muteEnds();
    const Timestamp now = Clock::nowUtc();
    QSet<QString> muted;
    for (const QString& key : prefs_.getTextList(mutedKey).value_or(QStringList())) {
        const auto end = ends.constFind(key);
        // A muted chat without an end stays muted until it is changed. One with an end counts as
        // muted only before it: an end equal to now is already over. Ended mutes are filtered here
        // and not removed from storage.
        if (end == ends.cend() || *end > now) muted.insert(key);
    }
    return muted;
}

void ChatNotifications::setMuted(const QString& chatKey, bool muted, std::optional<Timestamp> until) {
    QStringList keys = prefs_.getTextList(mutedKey).value_or(QStringList());
    // Removing first keeps the key in the list once at most, and the old end is dropped below as
    // well. So muting again without an end turns a timed mute into an open one, and unmuting
    // clears both.
    keys.removeAll(chatKey);
    if (muted) keys.append(chatKey);
    QMap<QString, Timestamp> ends = muteEnds();
    ends.remove(chatKey);
    if (muted && until) ends.insert(chatKey, *until);
    QStringList endTexts;
    for (auto it = ends.begin(); it != ends.end(); ++it) {
        endTexts.append(it.key() + QLatin1Char('|') + QString::number(it.value().millis()));
    }
    if (!prefs_.setTextList(mutedKey, keys) || !prefs_.setTextList(muteEndsKey, endTexts)) {
        debugLine(QStringLiteral("chat muted: the preferences could not be written"));
    }
}

QSet<QString> ChatNotifications::callsToVoicemail() {
    const QStringList keys = prefs_.getTextList(voicemailKey).value_or(QStringList());
    return QSet<QString>(keys.begin(), keys.end());
}

void ChatNotifications::setCallsToVoicemail(const QString& chatKey, bool on) {
    QStringList keys = prefs_.getTextList(voicemailKey).value_or(QStringList());
    // Switching on twice leaves a single entry, and switching off a chat that is not listed
    // changes nothing.
    keys.removeAll(chatKey);
    if (on) keys.append(chatKey);
    if (!prefs_.setTextList(voicemailKey, keys)) {
        debugLine(QStringLiteral("calls to voicemail: the preferences could not be written"));
    }
}

}  // namespace velto
