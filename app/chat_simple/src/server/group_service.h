#pragma once
// The client of the chat server's group calls: the member's groups and invitations, creating,
// renaming, configuring and deleting a group, members, admins and ownership, invitations,
// read marks, history and who received a group message. Group messages themselves go through
// MessageService to "group:<id>". The chat engine owns the one instance; the group info page
// calls the member and settings operations through it.
#include "api_client/src/api_client.h"
#include "chat_simple/src/server/group_records.h"
#include "chat_simple/src/server/message_pages.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;

struct GroupList {
    QList<GroupInfo> groups;
    QList<GroupInvitation> invitations;
};

class GroupService {
public:
    // `tokenSource` gives the device token at the moment of each call.
    GroupService(ApiClient& api, MessageKeys& keys, std::function<QString()> tokenSource);

    QCoro::Task<GroupList> list();
    QCoro::Task<GroupInfo> get(qint64 id);
    QCoro::Task<GroupInfo> create(QString name, QList<Json> members, QString kind = QStringLiteral("open"),
                                  std::optional<QString> welcome = {});
    QCoro::Task<GroupInfo> rename(qint64 id, QString name);
    // Either may be given alone; a blank welcome clears it.
    QCoro::Task<GroupInfo> setSettings(qint64 id, std::optional<QString> kind, std::optional<QString> welcome);
    // Deletes the whole group.
    QCoro::Task<> deleteGroup(qint64 id);
    QCoro::Task<GroupInfo> invite(qint64 id, QList<Json> members);
    // With the member's own user id, leaves the group.
    QCoro::Task<> remove(qint64 id, qint64 userId);
    QCoro::Task<GroupInfo> transfer(qint64 id, qint64 userId);
    QCoro::Task<GroupInfo> setAdmin(qint64 id, qint64 userId, bool admin);
    QCoro::Task<GroupInfo> accept(qint64 id);
    QCoro::Task<> decline(qint64 id);
    QCoro::Task<> read(qint64 id, qint64 upTo);
    QCoro::Task<GroupMessageInfo> info(qint64 messageId);
    QCoro::Task<HistoryPage> history(qint64 id, std::optional<qint64> before, qint64 limit);

    // Integers kept, texts trimmed and made handles ("@"), blanks and other types dropped.
    static Json members(const QList<Json>& entries);

private:
    QString t() const { return tokenSource_(); }
    QCoro::Task<GroupInfo> groupFrom(QCoro::Task<Json> call);
    static QString groupPath(qint64 id, const char* rest = "");

    ApiClient& api_;
    MessageKeys& keys_;
    std::function<QString()> tokenSource_;
};

}  // namespace velto
