#pragma once
// The chat engine's group calls over the service: each goes through a group service of its own
// that sends the token it was given. The message service holds one for the engine.
#include "api_client/src/api_client.h"
#include "chat_simple/src/server/group_service.h"
#include "chat_simple/src/server/message_transport.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;

class MessageGroupCalls final : public GroupCalls {
public:
    MessageGroupCalls(ApiClient& api, MessageKeys& keys) : api_(api), keys_(keys) {}

    QCoro::Task<GroupList> groupList(QString token) override;
    QCoro::Task<GroupInfo> groupDetails(qint64 groupId, QString token) override;
    QCoro::Task<GroupInfo> createGroup(QString name, QList<Json> members, QString kind, std::optional<QString> welcome,
                                       QString token) override;
    QCoro::Task<GroupInfo> acceptInvite(qint64 groupId, QString token) override;
    QCoro::Task<> declineInvite(qint64 groupId, QString token) override;
    QCoro::Task<> removeFromGroup(qint64 groupId, qint64 userId, QString token) override;
    QCoro::Task<> deleteGroup(qint64 groupId, QString token) override;
    QCoro::Task<> markGroupRead(qint64 groupId, qint64 upTo, QString token) override;
    QCoro::Task<GroupMessageInfo> groupMessageInfo(qint64 messageId, QString token) override;
    QCoro::Task<HistoryPage> groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit,
                                          QString token) override;

private:
    GroupService groupsWith(const QString& token) const;

    ApiClient& api_;
    MessageKeys& keys_;
};

}  // namespace velto
