/*
 * Keeps messages and groups as JSON in the service's stores and pushes new messages to open
 * background sockets. A new message goes through add, which numbers and stores it, then asks
 * concerns who receives it; for group messages that rests on the member list. Service lines take
 * the same path with sender 0. The lookups return pointers into the stores, so appending to a list
 * can invalidate pointers into it.
 */
#include "routes/message_store.h"

#include "test_service.h"

#include <QDateTime>
#include <QRegularExpression>

namespace velto::messagestore {

namespace {

std::optional<qint64> groupOf(const Json& message) { return json::integer(message, "groupId"); }

}  // namespace

Json& messages(TestService& service) {
    Json& store = service.store("messages");
    if (!store.is_array()) store = Json::array();
    return store;
}

Json* find(TestService& service, qint64 id) {
    for (Json& message : messages(service))
        if (json::integerOr(message, "id") == id) return &message;
    return nullptr;
}

Json& groups(TestService& service) {
    Json& store = service.store("groups");
    if (!store.is_object()) store = Json::object();
    return store;
}

Json* group(TestService& service, qint64 groupId) {
    Json& all = groups(service);
    // Groups are keyed by the decimal text of their id, so group 5 is found under "5".
    const auto it = all.find(std::to_string(groupId));
    return it == all.end() ? nullptr : &*it;
}

Json* groupMember(TestService& service, qint64 groupId, qint64 userId) {
    Json* found = group(service, groupId);
    if (!found || !(*found)["members"].is_array()) return nullptr;
    for (Json& member : (*found)["members"])
        if (json::integerOr(member, "userId") == userId) return &member;
    return nullptr;
}

QList<qint64> groupMemberIds(TestService& service, qint64 groupId) {
    QList<qint64> ids;
    Json* found = group(service, groupId);
    if (!found || !(*found)["members"].is_array()) return ids;
    // An entry without a status counts as joined; one marked "invited" is left out, so it receives
    // no group messages.
    for (const Json& member : (*found)["members"])
        if (json::text(member, "status", QStringLiteral("member")) == QLatin1String("member"))
            ids.append(json::integerOr(member, "userId"));
    return ids;
}

bool concerns(TestService& service, const Json& message, qint64 userId) {
    // The sender is tested first, so they keep their own messages even after leaving the group. A
    // groupId then decides alone, and toUserId counts only without one.
    if (json::integerOr(message, "fromUserId") == userId) return true;
    if (const auto groupId = groupOf(message)) return groupMemberIds(service, *groupId).contains(userId);
    return json::integerOr(message, "toUserId") == userId;
}

Json served(const Json& message) {
    Json out = message;
    out.erase("to");
    return out;
}

Json& add(TestService& service, Json message, bool toSockets) {
    Json& all = messages(service);
    qint64 id = 1;
    // One above the highest id: kept ids 3, 7 and 5 give 8, and an empty list gives 1. The
    // caller's message should carry no "id", since the copy below would replace this one.
    for (const Json& kept : all) id = std::max(id, json::integerOr(kept, "id") + 1);
    Json stored = Json{{"id", id}};
    for (const auto& [key, value] : message.items()) stored[key] = value;
    // Set after the copy, so it wins over a "sentAt" from the caller.
    stored["sentAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    all.push_back(stored);
    if (!toSockets) return all.back();
    QList<qint64> receivers;
    // Pushes are addressed by user, so someone with two open sockets is listed once.
    for (const SocketPeer& peer : service.sockets().open(QStringLiteral("background")))
        if (peer.device && !receivers.contains(peer.device->userId) && concerns(service, stored, peer.device->userId))
            receivers.append(peer.device->userId);
    const Json frame{{"type", "messages"}, {"messages", Json::array({served(stored)})}, {"cursor", id}};
    for (qint64 receiver : receivers)
        service.sockets().push(QStringLiteral("background"), QString::fromUtf8(json::dump(frame)), receiver);
    return all.back();
}

bool isServiceLine(const QString& body) {
    // The trailing space is part of each prefix: "BWEDIT1 x" matches, "BWEDIT12 x" does not.
    static const QStringList serviceOnly = {
        "BWREADTO1 ", "BWREACT1 ", "BWMISSED1 ", "BWEDIT1 ", "BWDEL1 ", "BWXSCR1 ", "BWFRQ1 ",
        "BWGRP1 ", "BWGRPINV1 ", "BWGRPOUT1 ", "BWLOGIN1 ", "BWSYS1 ", "BWPIN1 ", "BWSEEN1 ",
        "BWTHREAD1 ", "BWAUDTITLE1 ", "BWSCHED1 ", "BWDELREQ1 ", "BWDELANS1 ", "BWCLEAR1 ", "BWPIC1 ",
        "BWLIVE1 "};
    for (const QString& prefix : serviceOnly)
        if (body.startsWith(prefix)) return true;
    return false;
}

QList<qint64> plaintextIds(TestService& service) {
    static const QRegularExpression control(QStringLiteral("^BW[A-Z]+[0-9]+\\b"));
    QList<qint64> ids;
    for (const Json& message : messages(service)) {
        const QString body = json::text(message, "body");
        // Sealed bodies need their own test: in "BWE2E1 " the digit 2 is followed by a letter, so
        // the pattern's word boundary fails.
        if (body.isEmpty() || body.startsWith(QLatin1String("BWE2E1 ")) || control.match(body).hasMatch()) continue;
        ids.append(json::integerOr(message, "id"));
    }
    return ids;
}

void addServiceLine(TestService& service, qint64 toUserId, qint64 groupId, const QString& body) {
    Json message = Json{{"fromUserId", 0}, {"body", body.toStdString()}};
    if (groupId > 0) message["groupId"] = groupId;
    else message["toUserId"] = toUserId;
    add(service, message);
}

}  // namespace velto::messagestore
