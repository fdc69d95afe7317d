#include "chat_simple/src/engine/member_groups.h"

#include "account/src/services/member_name.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

Conversation withStatus(const Conversation& conversation, const QString& status) {
    ConversationChanges changes;
    changes.groupStatus = status;
    return conversation.copyWith(changes);
}

}  // namespace

MemberGroups::MemberGroups(ConversationBook& book, GroupCalls& calls, ApiClient& api, MessageKeys& keys, AccountSession& account,
                           ChatEvents& events, HistoryPages& history, QObject* owner)
    : book_(book), calls_(calls), api_(api), keys_(keys), account_(account), events_(events), history_(history), owner_(owner) {}

const Conversation& MemberGroups::conversationOf(qint64 groupId) { return book_.group(groupId); }

GroupService& MemberGroups::service() {
    if (!service_) service_ = std::make_unique<GroupService>(api_, keys_, [this] { return account_.token(); });
    return *service_;
}

QCoro::Task<> MemberGroups::loadAll() {
    if (!account_.signedIn()) co_return;
    auto loading = attempt([&]() -> QCoro::Task<> {
        // The list may come back after the engine is gone or the member signed out.
        auto listing = guarded(account_.scope(), calls_.groupList(account_.token()));
        const GroupList list = co_await listing;
        for (const GroupInfo& info : list.groups) apply(info, false);
        for (const GroupInvitation& invitation : list.invitations) {
            const Conversation& conversation = conversationOf(invitation.groupId);
            ConversationChanges changes;
            if (!invitation.name.trimmed().isEmpty()) changes.name = invitation.name;
            if (conversation.fields().groupStatus == QLatin1String("member")) changes.groupStatus = QStringLiteral("invited");
            changes.memberCount = invitation.memberCount;
            book_.put(conversation.copyWith(changes));
        }
        events_.notice();
        events_.keep();
    });
    if (const Attempt<> loaded = co_await loading; !loaded) debugLine(QStringLiteral("groups: ") + errorText(loaded.failure()));
}

QCoro::Task<GroupInfo> MemberGroups::details(qint64 groupId) {
    auto loading = guarded(account_.scope(), calls_.groupDetails(groupId, account_.token()));
    const GroupInfo details = co_await loading;
    apply(details);
    co_return details;
}

void MemberGroups::apply(const GroupInfo& info, bool notify) {
    const Conversation& conversation = conversationOf(info.id);
    QMap<qint64, QString> names = conversation.fields().memberNames;
    for (const GroupMember& member : info.members) {
        if (member.publicNickname || member.publicPin) names.insert(member.userId, MemberName::of(member.publicNickname, member.publicPin));
    }
    ConversationChanges changes;
    if (!info.name.trimmed().isEmpty()) changes.name = info.name;
    changes.groupStatus = QStringLiteral("member");
    changes.groupRole = info.role;
    changes.groupKind = info.kind;
    changes.memberCount = info.memberCount;
    changes.pictureHash = info.pictureHash;
    changes.memberNames = names;
    book_.put(conversation.copyWith(changes));
    if (!notify) return;
    events_.notice();
    events_.keep();
}

QCoro::Task<QString> MemberGroups::create(QString name, QList<Json> members, QString kind, std::optional<QString> welcome) {
    auto creating = calls_.createGroup(name, members, kind, welcome, account_.token());
    const GroupInfo info = co_await creating;
    apply(info);
    co_return Conversation::keyForGroup(info.id);
}

QCoro::Task<> MemberGroups::answerInvite(qint64 groupId, bool accept) {
    const QString key = Conversation::keyForGroup(groupId);
    if (accept) {
        auto accepting = calls_.acceptInvite(groupId, account_.token());
        const GroupInfo info = co_await accepting;
        apply(info, false);
    } else {
        auto declining = calls_.declineInvite(groupId, account_.token());
        co_await declining;
        if (const Conversation* stored = book_.find(key)) book_.put(withStatus(*stored, QStringLiteral("declined")));
    }
    if (const Conversation* stored = book_.find(key)) {
        const QString answer = accept ? QStringLiteral("accepted") : QStringLiteral("declined");
        book_.changeLines(
            *stored, [](const ChatLine& line) { return line.extras().groupInvite > 0 && !line.extras().groupInviteAnswer; },
            [&](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine answered = line;
                answered.editExtras().groupInviteAnswer = answer;
                return answered;
            });
    }
    events_.notice();
    events_.keep();
    if (accept) {
        // The group's latest lines, written before the member joined.
        startOwnedTask(owner_, QStringLiteral("chat history"), [this, key]() -> QCoro::Task<> { co_await history_.loadEarlier(key); });
    }
}

QCoro::Task<> MemberGroups::leave(qint64 groupId) {
    auto leaving = calls_.removeFromGroup(groupId, account_.me(), account_.token());
    co_await leaving;
    if (const Conversation* stored = book_.find(Conversation::keyForGroup(groupId))) {
        book_.put(withStatus(*stored, QStringLiteral("left")));
    }
    events_.notice();
    events_.keep();
}

QCoro::Task<> MemberGroups::remove(qint64 groupId) {
    auto deleting = calls_.deleteGroup(groupId, account_.token());
    co_await deleting;
    if (const Conversation* stored = book_.find(Conversation::keyForGroup(groupId))) {
        book_.put(withStatus(*stored, QStringLiteral("removed")));
    }
    events_.notice();
    events_.keep();
}

}  // namespace velto
