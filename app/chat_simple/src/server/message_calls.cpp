// The calls on messages and chats that are already on the server: edits, pins, reactions,
// read marks, reveals, threads, places, chat settings and clearing.
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_parts_json.h"
#include "chat_simple/src/server/message_service.h"


#include <cmath>

namespace velto {

namespace {

// messagePath(12, "/pin") gives "/api/messages/12/pin".
QString messagePath(qint64 id, const char* rest = "") {
    return QStringLiteral("/api/messages/") + QString::number(id) + QLatin1String(rest);
}

// Scales by ten, rounds and scales back: 3.14 becomes 31.4, then 31, then 3.1. Halves round away
// from zero, so 2.25 gives 2.3.
double oneDecimal(double value) { return std::round(value * 10) / 10; }

ApiClient::GetOptions withToken(const QString& token) {
    ApiClient::GetOptions options;
    options.token = token;
    return options;
}

ApiClient::PostOptions postToken(const QString& token) {
    ApiClient::PostOptions options;
    options.token = token;
    return options;
}

}  // namespace

// The text passes through seal_ for its recipient first, and only that result goes into the
// request. If locking throws, nothing has been sent. The arguments are held by value in the
// coroutine frame, so the caller's strings may go away while this waits; reference parameters
// could dangle.
QCoro::Task<> MessageService::editSent(QString body, qint64 id, MessageTarget to, QString token) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    const Json request{{"body", sealed.toStdString()}};
    auto sending = api_.send(QStringLiteral("PUT"), messagePath(id), request, token);
    co_await sending;
}

QCoro::Task<> MessageService::deleteSent(qint64 id, QString token) {
    auto sending = api_.sendEmpty(QStringLiteral("DELETE"), messagePath(id), token);
    co_await sending;
}

// Pinning and unpinning use the same path with different methods. Neither answer is read, so a
// caller that needs the resulting pins has to ask for them with pins().
QCoro::Task<> MessageService::setPinned(qint64 id, bool pinned, QString token) {
    if (pinned) {
        auto sending = api_.send(QStringLiteral("PUT"), messagePath(id, "/pin"), Json::object(), token);
        co_await sending;
    } else {
        auto sending = api_.sendEmpty(QStringLiteral("DELETE"), messagePath(id, "/pin"), token);
        co_await sending;
    }
}

// The two filters are independent: one that is given becomes a query item, and with neither the
// request carries no filter. Entries without a readable message id are skipped, and an answer
// without a list gives an empty result.
QCoro::Task<QList<MessagePin>> MessageService::pins(std::optional<qint64> with, std::optional<qint64> group,
                                                     QString token) {
    ApiClient::GetOptions options = withToken(token);
    if (with) options.query.append({QStringLiteral("with"), QString::number(*with)});
    if (group) options.query.append({QStringLiteral("group"), QString::number(*group)});
    auto getting = api_.get(QStringLiteral("/api/messages/pins"), options);
    const Json answer = co_await getting;
    QList<MessagePin> pins;
    if (const Json* list = json::member(answer, "pins"); list && list->is_array())
        for (const Json& entry : *list)
            if (auto pin = MessagePin::fromJson(entry)) pins.append(*pin);
    co_return pins;
}

// Shared by the reading and the setting call so that both interpret an answer alike. A missing or
// malformed list means no reactions and raises no error.
QList<ChatReaction> MessageService::reactionsIn(const Json& answer) const {
    QList<ChatReaction> reactions;
    if (const Json* list = json::member(answer, "reactions"); list && list->is_array())
        for (const Json& entry : *list) reactions.append(ChatReaction::allIn(entry));
    return reactions;
}

QCoro::Task<QList<ChatReaction>> MessageService::reactions(qint64 id, QString token) {
    auto getting = api_.get(messagePath(id, "/reactions"), withToken(token));
    const Json answer = co_await getting;
    co_return reactionsIn(answer);
}

// Sends the full set of reactions in one of two forms, depending on whether the target can be
// locked. The returned list is parsed from the answer and not from the arguments, so it shows what
// the server reports.
QCoro::Task<QList<ChatReaction>> MessageService::setReactions(QStringList emojis, qint64 id,
                                                               QMap<QString, qint64> times, MessageTarget to,
                                                               QString token) {
    Json request = Json::object();
    // An empty set takes the plain branch even for a lockable target, since there is no content to
    // lock; the request is then {"emojis": []}.
    if (!emojis.isEmpty() && canLock(to)) {
        Json list = Json::array();
        for (const QString& emoji : emojis) {
            // An emoji without an entry in the map counts once. The locked form has no separate
            // counts, so a higher count is written into the text: A once and B three times give
            // ["A", "B×3"].
            const qint64 count = times.value(emoji, 1);
            list.push_back((count == 1 ? emoji : emoji + QChar(0x00D7) + QString::number(count)).toStdString());
        }
        auto locking = seal_.locked(to, QString::fromUtf8(json::dump(list)));
        const QString sealed = co_await locking;
        // The whole list is dumped as JSON and locked into a single text, so "emojis" has one
        // element however many reactions there are, and the request holds neither the emojis nor
        // their counts in plain form.
        request["emojis"] = Json::array({sealed.toStdString()});
    } else {
        Json list = Json::array();
        Json counts = Json::array();
        for (const QString& emoji : emojis) {
            list.push_back(emoji.toStdString());
            // The counts run parallel to the emojis, so both arrays must be filled in the same
            // pass and order: A once and B three times give ["A", "B"] with [1, 3].
            counts.push_back(times.value(emoji, 1));
        }
        request["emojis"] = list;
        if (!emojis.isEmpty()) request["times"] = counts;
    }
    auto sending = api_.send(QStringLiteral("PUT"), messagePath(id, "/reactions"), request, token);
    const Json answer = co_await sending;
    co_return reactionsIn(answer);
}

QCoro::Task<> MessageService::markRead(qint64 from, qint64 upTo, QString token) {
    ApiClient::SendEmptyOptions options;
    options.body = Json{{"from", from}, {"upTo", upTo}};
    auto sending = api_.sendEmpty(QStringLiteral("POST"), QStringLiteral("/api/messages/read"), token, options);
    co_await sending;
}

// No field is required here: an answer without dates still gives a record, with the current time
// as sentAt.
QCoro::Task<MessageInfo> MessageService::info(qint64 id, QString token) {
    auto getting = api_.get(messagePath(id, "/info"), withToken(token));
    const Json answer = co_await getting;
    co_return MessageInfo::fromJson(answer);
}

// The answer must hold "body" as a text, because a missing one could otherwise pass for an empty
// message. The text is opened with the keys before it is returned, and the reveal time may be
// none.
QCoro::Task<RevealedBody> MessageService::reveal(qint64 id, QString token) {
    auto getting = api_.get(messagePath(id, "/reveal"), withToken(token));
    const Json answer = co_await getting;
    const Json* body = json::member(answer, "body");
    if (!body || !body->is_string()) throw api_.unexpected();
    co_return RevealedBody{keys_.open(json::toText(*body)), chatjson::serverDate(answer, "revealedAt")};
}

QCoro::Task<> MessageService::moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString token) {
    Json request = Json::object();
    // Without a thread id the key is sent as null and the name is ignored. With id "t1" and name
    // "Trip" the request is {"thread": {"id": "t1", "name": "Trip"}}.
    request["thread"] = threadId ? Json{{"id", threadId->toStdString()}, {"name", name.toStdString()}} : Json();
    auto sending = api_.send(QStringLiteral("PUT"), messagePath(id, "/thread"), request, token);
    co_await sending;
}

// Returns the title from the answer, which may differ from the one asked for, so callers should
// show the result and not their input.
QCoro::Task<QString> MessageService::renameVoiceNote(qint64 id, QString title, QString token) {
    // The first trim keeps outer blanks from using up the limit of 100; the second removes a blank
    // that shortening can leave at the new end.
    const Json request{{"title", fitBody(title.trimmed(), 100).trimmed().toStdString()}};
    auto sending = api_.send(QStringLiteral("PUT"), messagePath(id, "/audio-title"), request, token);
    const Json answer = co_await sending;
    co_return json::text(answer, "title");
}

// The counterpart of GroupService::groupFrom for places: it owns the call until the answer arrives
// and throws when no location can be read from it. The four location calls below depend on it for
// that check.
QCoro::Task<MessageLocation> MessageService::locationFrom(QCoro::Task<Json> call) {
    const Json answer = co_await call;
    const auto place = MessageParts::location(answer);
    if (!place) throw api_.unexpected();
    co_return *place;
}

QCoro::Task<MessageLocation> MessageService::location(qint64 id, QString token) {
    auto reading = locationFrom(api_.get(messagePath(id, "/location"), withToken(token)));
    co_return co_await reading;
}

// Coordinates are sent unrounded, while the extras are rounded and left out when not known, so the
// server can tell "unknown" from 0. An accuracy of 12.6 is sent as 13 and a speed of 3.14 as 3.1.
QCoro::Task<MessageLocation> MessageService::updateLocation(qint64 id, double latitude, double longitude,
                                                             QString token, LocationUpdate update) {
    Json request = Json::object();
    request["latitude"] = latitude;
    request["longitude"] = longitude;
    if (update.accuracy) request["accuracy"] = std::llround(*update.accuracy);
    if (update.speed) request["speed"] = oneDecimal(*update.speed);
    if (update.avgSpeed) request["avgSpeed"] = oneDecimal(*update.avgSpeed);
    auto reading = locationFrom(api_.post(messagePath(id, "/location"), request, postToken(token)));
    co_return co_await reading;
}

// Posts to the same path as updateLocation; the "stop" key in place of coordinates is what sets
// the two requests apart.
QCoro::Task<MessageLocation> MessageService::stopLocation(qint64 id, QString token) {
    const Json request{{"stop", true}};
    auto reading = locationFrom(api_.post(messagePath(id, "/location"), request, postToken(token)));
    co_return co_await reading;
}

// Although this reports a failure to get a position, the answer must still contain a readable
// location, or the call throws.
QCoro::Task<MessageLocation> MessageService::locationUnable(qint64 id, qint64 tries, QString token) {
    const Json request{{"tries", tries}};
    auto reading = locationFrom(api_.post(messagePath(id, "/location/unable"), request, postToken(token)));
    co_return co_await reading;
}

QCoro::Task<ConversationLimits> MessageService::settings(qint64 userId, QString token) {
    auto getting = api_.get(QStringLiteral("/api/conversations/%1/settings").arg(userId), withToken(token));
    const Json answer = co_await getting;
    co_return ConversationLimits::fromJson(answer);
}

// The changes go out exactly as given, so the caller chooses the keys and leaves out what should
// stay untouched. The result holds the settings from the answer, not an echo of the changes.
QCoro::Task<ConversationLimits> MessageService::setSettings(Json changes, qint64 userId, QString token) {
    auto sending = api_.send(QStringLiteral("PUT"), QStringLiteral("/api/conversations/%1/settings").arg(userId),
                             changes, token);
    const Json answer = co_await sending;
    co_return ConversationLimits::fromJson(answer);
}

// The target is named by "with", "group" or "self", and the choice is left to the caller. For
// friend 7 without deletion the request is {"with": 7, "delete": false}; "delete" is sent even
// when false, unlike "self". A result of 0 means the answer gave no readable "upTo".
QCoro::Task<qint64> MessageService::clearChat(bool deleteToo, std::optional<qint64> group, bool self,
                                               std::optional<qint64> with, QString token) {
    Json request = Json::object();
    if (with) request["with"] = *with;
    if (group) request["group"] = *group;
    if (self) request["self"] = true;
    request["delete"] = deleteToo;
    auto sending = api_.post(QStringLiteral("/api/chats/clear"), request, postToken(token));
    const Json answer = co_await sending;
    co_return ApiClient::asInt(json::member(answer, "upTo")).value_or(0);
}

// Returns the id of the request that was opened, or 0 when the answer has none, so 0 should not be
// passed on as a request id.
QCoro::Task<qint64> MessageService::deleteFromServer(qint64 userId, QString token) {
    auto sending = api_.post(QStringLiteral("/api/chats/%1/delete-from-server").arg(userId), Json::object(),
                             postToken(token));
    const Json answer = co_await sending;
    co_return ApiClient::asInt(json::member(answer, "requestId")).value_or(0);
}

// A refusal is sent as an explicit false and not by leaving the key out.
QCoro::Task<> MessageService::answerDeleteRequest(bool deleteToo, qint64 requestId, QString token) {
    const Json request{{"delete", deleteToo}};
    auto sending = api_.post(QStringLiteral("/api/chats/delete-requests/%1/answer").arg(requestId), request,
                             postToken(token));
    co_await sending;
}

// Entries without an integer "deviceId" are dropped, and an answer without a device list gives an
// empty result, so an empty list does not prove that the user has no devices.
QCoro::Task<QList<UserDeviceInfo>> MessageService::devicesOf(qint64 userId, QString token) {
    auto getting = api_.get(QStringLiteral("/api/users/%1/devices").arg(userId), withToken(token));
    const Json answer = co_await getting;
    QList<UserDeviceInfo> devices;
    if (const Json* list = json::member(answer, "devices"); list && list->is_array())
        for (const Json& entry : *list)
            if (auto device = UserDeviceInfo::fromJson(entry)) devices.append(*device);
    co_return devices;
}

}  // namespace velto
