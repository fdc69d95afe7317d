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

MessageService::MessageService(ApiClient& api, MessageKeys& keys, std::function<void(bool)> onDedupes)
    : api_(api), keys_(keys), seal_(keys, *this), files_(api, seal_) {
    this->onDedupes = std::move(onDedupes);
}

bool MessageService::canLock(const MessageTarget& to) { return to.userId() || to.isGroupText(); }

QString MessageService::fitBody(const QString& text, qsizetype max) {
    if (codepoints::count(text) <= max) return text;
    QString cut = codepoints::first(text, max);
    qsizetype end = cut.size();
    while (end > 0 && cut.at(end - 1).isSpace()) --end;
    cut.truncate(end);
    return cut;
}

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
    if (!options.audience.isEmpty()) request["audience"] = json::fromText(options.audience);
    ApiClient::PostOptions posting;
    posting.token = token;
    posting.once = options.once;
    auto sending = api_.post(messagesPath, request, posting);
    const Json answer = co_await sending;
    seal_.answered(answer, options.clientId);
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
    request["delayMinutes"] = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::minutes>(delay).count());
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
    co_return ApiClient::asInt(json::member(answer, "id")).value_or(0);
}

QCoro::Task<SentMessage> MessageService::sendLocation(MessageTarget to, QString body, double latitude,
                                                       double longitude, QString clientId, QString token,
                                                       LocationSendOptions options) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    Json place = Json::object();
    place["latitude"] = latitude;
    place["longitude"] = longitude;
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

GroupService MessageService::groupsWith(const QString& token) const {
    return GroupService(api_, keys_, [token] { return token; });
}

// Each call keeps its group service in its own frame for as long as the call runs.
QCoro::Task<GroupList> MessageService::groupList(QString token) {
    GroupService groups = groupsWith(token);
    auto listing = groups.list();
    co_return co_await listing;
}

QCoro::Task<GroupInfo> MessageService::groupDetails(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto reading = groups.get(groupId);
    co_return co_await reading;
}

QCoro::Task<GroupInfo> MessageService::createGroup(QString name, QList<Json> members, QString kind,
                                                   std::optional<QString> welcome, QString token) {
    GroupService groups = groupsWith(token);
    auto creating = groups.create(name, members, kind, welcome);
    co_return co_await creating;
}

QCoro::Task<GroupInfo> MessageService::acceptInvite(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto accepting = groups.accept(groupId);
    co_return co_await accepting;
}

QCoro::Task<> MessageService::declineInvite(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto declining = groups.decline(groupId);
    co_await declining;
}

QCoro::Task<> MessageService::removeFromGroup(qint64 groupId, qint64 userId, QString token) {
    GroupService groups = groupsWith(token);
    auto removing = groups.remove(groupId, userId);
    co_await removing;
}

QCoro::Task<> MessageService::deleteGroup(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto deleting = groups.deleteGroup(groupId);
    co_await deleting;
}

QCoro::Task<> MessageService::markGroupRead(qint64 groupId, qint64 upTo, QString token) {
    GroupService groups = groupsWith(token);
    auto marking = groups.read(groupId, upTo);
    co_await marking;
}

QCoro::Task<GroupMessageInfo> MessageService::groupMessageInfo(qint64 messageId, QString token) {
    GroupService groups = groupsWith(token);
    auto asking = groups.info(messageId);
    co_return co_await asking;
}

QCoro::Task<HistoryPage> MessageService::groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit,
                                                      QString token) {
    GroupService groups = groupsWith(token);
    auto asking = groups.history(groupId, before, limit);
    co_return co_await asking;
}

}  // namespace velto
