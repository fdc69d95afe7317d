#pragma once
// The test service's messages, shared by the message, group and chat routes. Messages are kept
// in the store "messages" (a list, in posting order) as the service would hold them: bodies
// exactly as the client sent them, so sealed bodies stay sealed. Groups are the store "groups":
// {"<id>": {"name", "kind", "members": [{"userId", "status", "role", "owner"}], ...}}.
#include "platform/src/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

class TestService;
struct ServiceRequest;

namespace messagestore {

Json& messages(TestService& service);
Json* find(TestService& service, qint64 id);
Json& groups(TestService& service);
Json* group(TestService& service, qint64 groupId);
// The member entry of a user in a group (invited or joined), or null.
Json* groupMember(TestService& service, qint64 groupId, qint64 userId);
QList<qint64> groupMemberIds(TestService& service, qint64 groupId);

// Whether the stored message is addressed to the user, or was sent by them.
bool concerns(TestService& service, const Json& message, qint64 userId);
// The message in the form the client reads.
Json served(const Json& message);

// Stores a new message (its "id" and "sentAt" are added) and hands it to the open background
// sockets of everyone it concerns; gives the stored message.
Json& add(TestService& service, Json message, bool toSockets = true);
// Lines only the service writes (receipts it counts, edits, pins, group notices, ...), which
// a client may not post.
bool isServiceLine(const QString& body);
// The ids of stored messages whose body is neither empty, sealed nor a control line.
QList<qint64> plaintextIds(TestService& service);

// A message the service writes itself (a control line), to one member or a group.
void addServiceLine(TestService& service, qint64 toUserId, qint64 groupId, const QString& body);

}  // namespace messagestore
}  // namespace velto
