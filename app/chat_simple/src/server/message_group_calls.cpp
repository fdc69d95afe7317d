/*
 * Runs each group call as a coroutine that builds a GroupService, starts the matching operation on
 * it and awaits the result. Nothing is kept between calls, so calls with different tokens can
 * overlap without mixing them up. Results and exceptions pass through unchanged. The api and keys
 * references are shared by all the services made here and must outlive every running call.
 */
#include "chat_simple/src/server/message_group_calls.h"

namespace velto {

// The lambda copies the token, because the service may ask for it after the caller's reference has
// ended.
GroupService MessageGroupCalls::groupsWith(const QString& token) const {
    return GroupService(api_, keys_, [token] { return token; });
}

// Each call keeps its group service in its own frame for as long as the call runs.
QCoro::Task<GroupList> MessageGroupCalls::groupList(QString token) {
    // Declared before the task so that it is destroyed after it; the methods below rely on the
    // same order.
    GroupService groups = groupsWith(token);
    auto listing = groups.list();
    co_return co_await listing;
}

QCoro::Task<GroupInfo> MessageGroupCalls::groupDetails(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto reading = groups.get(groupId);
    co_return co_await reading;
}

QCoro::Task<GroupInfo> MessageGroupCalls::createGroup(QString name, QList<Json> members, QString kind,
                                                   std::optional<QString> welcome, QString token) {
    GroupService groups = groupsWith(token);
    auto creating = groups.create(name, members, kind, welcome);
    co_return co_await creating;
}

QCoro::Task<GroupInfo> MessageGroupCalls::acceptInvite(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto accepting = groups.accept(groupId);
    co_return co_await accepting;
}

QCoro::Task<> MessageGroupCalls::declineInvite(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto declining = groups.decline(groupId);
    // With no value to return, a failure reaches the caller as an exception.
    co_await declining;
}

QCoro::Task<> MessageGroupCalls::removeFromGroup(qint64 groupId, qint64 userId, QString token) {
    GroupService groups = groupsWith(token);
    auto removing = groups.remove(groupId, userId);
    co_await removing;
}

QCoro::Task<> MessageGroupCalls::deleteGroup(qint64 groupId, QString token) {
    GroupService groups = groupsWith(token);
    auto deleting = groups.deleteGroup(groupId);
    co_await deleting;
}

QCoro::Task<> MessageGroupCalls::markGroupRead(qint64 groupId, qint64 upTo, QString token) {
    GroupService groups = groupsWith(token);
    auto marking = groups.read(groupId, upTo);
    co_await marking;
}

QCoro::Task<GroupMessageInfo> MessageGroupCalls::groupMessageInfo(qint64 messageId, QString token) {
    GroupService groups = groupsWith(token);
    auto asking = groups.info(messageId);
    co_return co_await asking;
}

// To page backwards, pass the before of the previous HistoryPage. Neither it nor limit is checked
// here.
QCoro::Task<HistoryPage> MessageGroupCalls::groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit,
                                                      QString token) {
    GroupService groups = groupsWith(token);
    auto asking = groups.history(groupId, before, limit);
    co_return co_await asking;
}

}  // namespace velto
