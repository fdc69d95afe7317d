#pragma once
// The member's groups: loading them and the open invitations from the service, writing one
// group's details into its conversation, creating a group, answering an invitation, leaving
// and deleting a group; and the group client for the group pages' other calls. The chat engine
// (velto_chat.h) owns it; the group pages reach it through `chat.memberGroups()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/history_pages.h"
#include "chat_simple/src/server/group_service.h"
#include "chat_simple/src/server/message_transport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class MessageKeys;

class MemberGroups {
public:
    // The group client is made over `api` and `keys` on first use; work started after an
    // answer ends with `owner`.
    // A group joined pages its latest history from `history`. Answers that come back after
    // sign-out change nothing; work started on its own stops with `owner`.
    MemberGroups(ConversationBook& book, GroupCalls& calls, ApiClient& api, MessageKeys& keys, AccountSession& account,
                 ChatEvents& events, HistoryPages& history, QObject* owner);

    // The conversation of a group, made empty when it is new.
    const Conversation& conversationOf(qint64 groupId);
    // Loads the groups and open invitations; a failure is a debug line.
    QCoro::Task<> loadAll();
    // Loads the group, writes it into its conversation and gives it.
    QCoro::Task<GroupInfo> details(qint64 groupId);
    void apply(const GroupInfo& info, bool notify = true);
    // The new group's chat key.
    QCoro::Task<QString> create(QString name, QList<Json> members, QString kind = QStringLiteral("open"),
                                std::optional<QString> welcome = {});
    QCoro::Task<> answerInvite(qint64 groupId, bool accept);
    QCoro::Task<> leave(qint64 groupId);
    QCoro::Task<> remove(qint64 groupId);
    // The group client over the engine's service client.
    GroupService& service();

private:
    ConversationBook& book_;
    GroupCalls& calls_;
    ApiClient& api_;
    MessageKeys& keys_;
    AccountSession& account_;
    ChatEvents& events_;
    HistoryPages& history_;
    QObject* owner_;
    std::unique_ptr<GroupService> service_;
};

}  // namespace velto
