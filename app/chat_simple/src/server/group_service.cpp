/*
 * Sends the group requests through the shared ApiClient and converts the answers into group
 * records. A call builds its path with groupPath, asks the token source for the current token and
 * awaits the request; where a group comes back, groupFrom parses it or throws the client's
 * unexpected-answer error. Calls that return nothing use sendEmpty and just wait for completion.
 * The service stores references to the client and the message keys, so both must outlive it and
 * its unfinished tasks.
 */
#include "chat_simple/src/server/group_service.h"

#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/server_message.h"

namespace velto {

GroupService::GroupService(ApiClient& api, MessageKeys& keys, std::function<QString()> tokenSource)
    : api_(api), keys_(keys), tokenSource_(std::move(tokenSource)) {}

// groupPath(5, "/accept") gives "/api/groups/5/accept"; without a rest it is the path of the group
// itself.
QString GroupService::groupPath(qint64 id, const char* rest) {
    return QStringLiteral("/api/groups/") + QString::number(id) + QLatin1String(rest);
}

// The entries 7, " bob ", "@eve", "" and 1.5 become [7, "@bob", "@eve"]. Order and duplicates are
// kept.
Json GroupService::members(const QList<Json>& entries) {
    Json list = Json::array();
    for (const Json& entry : entries) {
        if (entry.is_number_integer()) {
            list.push_back(entry);
        } else if (entry.is_string()) {
            const QString text = json::toText(entry).trimmed();
            if (text.isEmpty()) continue;
            list.push_back((text.startsWith(u'@') ? text : u'@' + text).toStdString());
        }
    }
    return list;
}

// Takes the running call by value, so the task lives in this coroutine's frame until its answer
// arrives. An answer without a readable id above 0 counts as a failure, so callers can rely on a
// valid id.
QCoro::Task<GroupInfo> GroupService::groupFrom(QCoro::Task<Json> call) {
    const Json answer = co_await call;
    const auto group = GroupInfo::fromJson(answer);
    if (!group) throw api_.unexpected();
    co_return *group;
}

QCoro::Task<GroupList> GroupService::list() {
    ApiClient::GetOptions options;
    options.token = t();
    auto getting = api_.get(QStringLiteral("/api/groups"), options);
    const Json answer = co_await getting;
    const Json* groups = json::member(answer, "groups");
    // The group list is required, because an empty result would look like a member without groups.
    // Invitations may be missing, and single entries that cannot be parsed are skipped in both
    // lists.
    if (!groups || !groups->is_array()) throw api_.unexpected();
    GroupList found;
    for (const Json& entry : *groups)
        if (auto group = GroupInfo::fromJson(entry)) found.groups.append(*group);
    if (const Json* invitations = json::member(answer, "invitations"); invitations && invitations->is_array())
        for (const Json& entry : *invitations)
            if (auto invitation = GroupInvitation::fromJson(entry)) found.invitations.append(*invitation);
    co_return found;
}

QCoro::Task<GroupInfo> GroupService::get(qint64 id) {
    ApiClient::GetOptions options;
    options.token = t();
    auto reading = groupFrom(api_.get(groupPath(id), options));
    co_return co_await reading;
}

QCoro::Task<GroupInfo> GroupService::create(QString name, QList<Json> members, QString kind,
                                            std::optional<QString> welcome) {
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    // The class name is needed here because the parameter "members" hides the method of the same
    // name.
    body["members"] = GroupService::members(members);
    // The default kind is left out of the request, as is a blank welcome, so a plain group is
    // created from just a name and members.
    if (kind != GroupKind::open) body["kind"] = kind.toStdString();
    if (welcome && !welcome->trimmed().isEmpty()) body["welcome"] = welcome->trimmed().toStdString();
    ApiClient::PostOptions options;
    options.token = t();
    auto reading = groupFrom(api_.post(QStringLiteral("/api/groups"), body, options));
    co_return co_await reading;
}

QCoro::Task<GroupInfo> GroupService::rename(qint64 id, QString name) {
    // The doubled braces make an object with one key; with single braces the same two values would
    // become an array.
    const Json body{{"name", name.trimmed().toStdString()}};
    auto reading = groupFrom(api_.send(QStringLiteral("PUT"), groupPath(id), body, t()));
    co_return co_await reading;
}

// Distinguishes leaving a setting alone from clearing it: a value of none omits the key, while a
// blank welcome is sent as null. With no kind and " Hi " as welcome the body is {"welcome": "Hi"}.
QCoro::Task<GroupInfo> GroupService::setSettings(qint64 id, std::optional<QString> kind,
                                                 std::optional<QString> welcome) {
    Json body = Json::object();
    if (kind) body["kind"] = kind->toStdString();
    if (welcome) body["welcome"] = welcome->trimmed().isEmpty() ? Json() : Json(welcome->trimmed().toStdString());
    auto reading = groupFrom(api_.send(QStringLiteral("PUT"), groupPath(id, "/settings"), body, t()));
    co_return co_await reading;
}

QCoro::Task<> GroupService::deleteGroup(qint64 id) {
    auto sending = api_.sendEmpty(QStringLiteral("DELETE"), groupPath(id), t());
    co_await sending;
}

// Returns the group as the answer describes it after the invitation, so the caller can replace its
// copy instead of editing the member list itself.
QCoro::Task<GroupInfo> GroupService::invite(qint64 id, QList<Json> members) {
    const Json body{{"members", GroupService::members(members)}};
    ApiClient::PostOptions options;
    options.token = t();
    auto reading = groupFrom(api_.post(groupPath(id, "/members"), body, options));
    co_return co_await reading;
}

QCoro::Task<> GroupService::remove(qint64 id, qint64 userId) {
    auto sending = api_.sendEmpty(QStringLiteral("DELETE"), groupPath(id) + QStringLiteral("/members/%1").arg(userId), t());
    co_await sending;
}

QCoro::Task<GroupInfo> GroupService::transfer(qint64 id, qint64 userId) {
    ApiClient::PostOptions options;
    options.token = t();
    auto reading = groupFrom(api_.post(groupPath(id) + QStringLiteral("/owner/%1").arg(userId), Json::object(), options));
    co_return co_await reading;
}

// Granting and withdrawing share one path and differ in the method: setAdmin(5, 9, false) sends
// DELETE to "/api/groups/5/admins/9".
QCoro::Task<GroupInfo> GroupService::setAdmin(qint64 id, qint64 userId, bool admin) {
    const QString method = admin ? QStringLiteral("POST") : QStringLiteral("DELETE");
    auto reading = groupFrom(api_.send(method, groupPath(id) + QStringLiteral("/admins/%1").arg(userId), Json::object(), t()));
    co_return co_await reading;
}

QCoro::Task<GroupInfo> GroupService::accept(qint64 id) {
    ApiClient::PostOptions options;
    options.token = t();
    auto reading = groupFrom(api_.post(groupPath(id, "/accept"), Json::object(), options));
    co_return co_await reading;
}

QCoro::Task<> GroupService::decline(qint64 id) {
    auto sending = api_.sendEmpty(QStringLiteral("POST"), groupPath(id, "/decline"), t());
    co_await sending;
}

QCoro::Task<> GroupService::read(qint64 id, qint64 upTo) {
    ApiClient::SendEmptyOptions options;
    options.body = Json{{"upTo", upTo}};
    auto sending = api_.sendEmpty(QStringLiteral("POST"), groupPath(id, "/read"), t(), options);
    co_await sending;
}

// Uses the same path as MessageService::info but reads the answer as a group record, so an answer
// without a "groupId" of at least 1 ends in the unexpected-answer error.
QCoro::Task<GroupMessageInfo> GroupService::info(qint64 messageId) {
    ApiClient::GetOptions options;
    options.token = t();
    auto getting = api_.get(QStringLiteral("/api/messages/%1/info").arg(messageId), options);
    const Json answer = co_await getting;
    const auto info = GroupMessageInfo::fromJson(answer);
    if (!info) throw api_.unexpected();
    co_return *info;
}

// Fetches one page of messages. A missing or non-positive "before" is not sent, which leaves the
// request without a starting point. An answer without a message array gives an empty page, not an
// error.
QCoro::Task<HistoryPage> GroupService::history(qint64 id, std::optional<qint64> before, qint64 limit) {
    ApiClient::GetOptions options;
    options.token = t();
    if (before && *before > 0) options.query.append({QStringLiteral("before"), QString::number(*before)});
    options.query.append({QStringLiteral("limit"), QString::number(limit)});
    auto getting = api_.get(groupPath(id, "/history"), options);
    const Json answer = co_await getting;
    HistoryPage page;
    if (const Json* messages = json::member(answer, "messages"); messages && messages->is_array())
        for (const Json& entry : *messages) {
            if (!entry.is_object()) continue;
            // The group id goes in first as a default and the entry's own keys are copied over it.
            // For group 5, {"id": 9} becomes {"groupId": 5, "id": 9}, while an entry that carries
            // its own "groupId" keeps that one.
            Json copy = Json{{"groupId", id}};
            for (const auto& [key, value] : entry.items()) copy[key] = value;
            if (auto message = ServerMessage::fromJson(copy, keys_)) page.messages.append(std::move(*message));
        }
    // Both paging values come from the answer and not from the messages kept, so skipped entries
    // do not shift the position.
    page.more = json::flag(answer, "more");
    page.before = ApiClient::asInt(json::member(answer, "before"));
    co_return page;
}

}  // namespace velto
