/*
 * Builds the message requests, posts them all to one path and turns the answers into records.
 * Apart from `send`, each sending method first has the body sealed, then assembles the JSON,
 * awaits the post, and reports the client id's echo before it reads the rest of the answer. That
 * order lets the listener hear of the echo even when the answer then proves unreadable and the
 * method throws.
 */
#include "chat_simple/src/server/message_service.h"

#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/code_points.h"
#include "chat_simple/src/server/message_keys.h"

#include <cmath>

namespace velto {

using namespace std::chrono_literals;

namespace {

const QString messagesPath = QStringLiteral("/api/messages");

Json threadJson(const MessageThreadRef& thread) {
    return Json{{"id", thread.id.toStdString()}, {"name", thread.name.toStdString()}};
}

}  // namespace

// The seal is built before the file and scheduled-send members because they are handed a reference
// to it. It keeps a reference to this service and looks at `onDedupes` on each answer, so the hook
// can be set or replaced later. The hook belongs to the base class, hence the assignment in the
// body.
MessageService::MessageService(ApiClient& api, MessageKeys& keys, std::function<void(bool)> onDedupes)
    : api_(api), keys_(keys), seal_(keys, *this), files_(api, seal_), scheduledCalls_(api, keys, seal_), groupCalls_(api, keys) {
    this->onDedupes = std::move(onDedupes);
}

bool MessageService::canLock(const MessageTarget& to) { return to.userId() || to.isGroupText(); }

// Counting code points keeps a character outside the basic plane from being split into half a
// surrogate pair. "hello world" cut to 6 is "hello " and then "hello"; a text already within the
// limit keeps its trailing spaces. A cut that leaves only white space gives an empty string.
QString MessageService::fitBody(const QString& text, qsizetype max) {
    if (codepoints::count(text) <= max) return text;
    QString cut = codepoints::first(text, max);
    qsizetype end = cut.size();
    while (end > 0 && cut.at(end - 1).isSpace()) --end;
    cut.truncate(end);
    return cut;
}

// Options that are not set are left out of the JSON altogether, and an `addTo` of zero or less
// counts as not set.
Json MessageService::textBody(const MessageTarget& to, const QString& sealed, const TextSendOptions& options) const {
    Json body = Json::object();
    body["to"] = to.toJson();
    body["body"] = json::fromText(sealed);
    if (options.replyTo) body["replyTo"] = *options.replyTo;
    if (options.thread) body["thread"] = threadJson(*options.thread);
    if (options.hidden) body["hidden"] = true;
    if (options.addTo > 0) body["addTo"] = options.addTo;
    if (options.clientId) body["clientId"] = json::fromText(*options.clientId);
    return body;
}

QCoro::Task<TextSent> MessageService::sendText(MessageTarget to, QString body, QString token,
                                                TextSendOptions options) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    Json request = textBody(to, sealed, options);
    // Added here and not in textBody, so a delayed send does not carry an audience.
    if (!options.audience.isEmpty()) request["audience"] = json::fromText(options.audience);
    ApiClient::PostOptions posting;
    posting.token = token;
    posting.once = options.once;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, options.clientId);
    // An id means the message was sent now. Without one the answer has to read as a scheduled
    // send, and the result then carries only `scheduled`; if it is neither, the call throws.
    if (const auto id = ApiClient::asInt(json::member(answer, "id"))) {
        co_return TextSent{.id = *id,
                           .sentAt = chatjson::serverDate(answer, "sentAt"),
                           .held = SentMessage::heldIn(answer),
                           .audience = json::text(answer, "audience"),
                           .audienceWith = json::integerOr(answer, "audienceWith")};
    }
    const auto scheduled = ScheduledSend::fromJson(answer);
    if (!scheduled) throw api_.unexpected();
    co_return TextSent{.scheduled = scheduled};
}

QCoro::Task<ScheduledSend> MessageService::sendDelayed(MessageTarget to, QString body,
                                                        std::chrono::milliseconds delay, QString token,
                                                        TextSendOptions options) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    Json request = Json::object();
    request["to"] = to.toJson();
    request["body"] = json::fromText(sealed);
    // The cast drops part minutes and the floor is one: 150 seconds gives 2, and 30 seconds gives
    // 0, raised to 1.
    request["delayMinutes"] = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::minutes>(delay).count());
    // textBody sets `to` and `body` again, so only keys not yet present are taken over. It is kept
    // in a named variable because items() merely refers to the JSON it walks.
    const Json rest = textBody(to, sealed, options);
    for (const auto& [key, value] : rest.items())
        if (!request.contains(key)) request[key] = value;
    ApiClient::PostOptions posting;
    posting.token = token;
    posting.once = options.once;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, options.clientId);
    const auto scheduled = ScheduledSend::fromJson(answer);
    if (!scheduled) throw api_.unexpected();
    co_return *scheduled;
}

QCoro::Task<qint64> MessageService::send(MessageTarget to, QString body, QString token,
                                          std::optional<qint64> replyTo, std::optional<QString> clientId) {
    Json request = Json::object();
    request["to"] = to.toJson();
    request["body"] = json::fromText(body);
    if (replyTo) request["replyTo"] = *replyTo;
    if (clientId) request["clientId"] = json::fromText(*clientId);
    ApiClient::PostOptions posting;
    posting.token = token;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, clientId);
    // An answer without an id is not an error here, unlike in sendText; the echo has been reported
    // by then.
    co_return ApiClient::asInt(json::member(answer, "id")).value_or(0);
}

QCoro::Task<SentMessage> MessageService::sendLocation(MessageTarget to, QString body, double latitude,
                                                       double longitude, QString clientId, QString token,
                                                       LocationSendOptions options) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    // The coordinates go in their own object beside the sealed body, not inside it.
    Json place = Json::object();
    place["latitude"] = latitude;
    place["longitude"] = longitude;
    // Rounded to a whole number, halves away from zero: 12.5 is sent as 13.
    if (options.accuracy) place["accuracy"] = std::llround(*options.accuracy);
    if (options.liveMinutes != 0) place["liveMinutes"] = options.liveMinutes;
    Json request = Json::object();
    request["to"] = to.toJson();
    request["body"] = json::fromText(sealed);
    if (options.thread) request["thread"] = threadJson(*options.thread);
    request["location"] = place;
    request["clientId"] = json::fromText(clientId);
    ApiClient::PostOptions posting;
    posting.token = token;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, clientId);
    co_return SentMessage::fromJson(answer);
}

QCoro::Task<SentMessage> MessageService::sendPing(qint64 to, QString body, QString token,
                                                   std::optional<qint64> deviceId, std::optional<QString> clientId) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    Json request = Json::object();
    // The seal takes the user id as a message target, while the request carries the bare number.
    request["to"] = to;
    request["body"] = json::fromText(sealed);
    request["ping"] = true;
    if (deviceId) request["deviceId"] = *deviceId;
    if (clientId) request["clientId"] = json::fromText(*clientId);
    ApiClient::PostOptions posting;
    posting.token = token;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, clientId);
    co_return SentMessage::fromJson(answer);
}

}  // namespace velto
