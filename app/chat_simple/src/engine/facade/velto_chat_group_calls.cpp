// The member's groups: loading them and the open invitations from the service, writing one
// group's details into its conversation, creating a group, answering an invitation, leaving
// and deleting a group.
#include "chat_simple/src/engine/velto_chat.h"

#include "account/src/services/member_name.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// The returned copy carries the new status alone among its changes. It has no effect until the
// caller puts it into the book.
Conversation withStatus(const Conversation& conversation, const QString& status) {
    ConversationChanges changes;
    changes.groupStatus = status;
    return conversation.copyWith(changes);
}

}  // namespace

// Finds the group's conversation or makes one, so callers can go straight to copying it with
// changes. A group met for the first time, say 12, is stored as "Group #12" until a listing or an
// invitation brings a name that is not blank.
const Conversation& VeltoChat::group(qint64 groupId) {
    const QString key = Conversation::keyForGroup(groupId);
    if (const Conversation* found = book_.find(key)) return *found;
    ConversationFields fields;
    fields.key = key;
    fields.name = QStringLiteral("Group #") + QString::number(groupId);
    // Neither applyGroup nor loadAllGroups names this field in its changes, so a group that starts
    // muted is not unmuted by them.
    fields.muted = true;
    fields.groupId = groupId;
    return book_.put(Conversation(std::move(fields)));
}

GroupService& VeltoChat::groups() {
    // Built on first use. The service gets a callback instead of the token's present value, so it
    // can ask for the one that is current when it makes a call. The callback holds this, which is
    // sound because the engine owns the service.
    if (!groups_) groups_ = std::make_unique<GroupService>(*setup_.api, *seals_, [this] { return token(); });
    return *groups_;
}

// Writes the whole listing into the book and only then notifies and keeps, once for all groups. A
// failure other than OwnerGone ends in the debug log, so the caller cannot tell it from success.
QCoro::Task<> VeltoChat::loadAllGroups() {
    if (!signedIn()) co_return;
    try {
        // The list may come back after the engine is gone or the member signed out.
        auto listing = guarded(accountScope_.get(), calls_->groupList(token()));
        const GroupList list = co_await listing;
        for (const GroupInfo& info : list.groups) applyGroup(info, false);
        // Invitations come after the groups on purpose of the status: a group in both lists is
        // first set to "member" by applyGroup and then turned to "invited" here.
        for (const GroupInvitation& invitation : list.invitations) {
            const Conversation& conversation = group(invitation.groupId);
            ConversationChanges changes;
            if (!invitation.name.trimmed().isEmpty()) changes.name = invitation.name;
            // Only "member" gives way to "invited". A conversation stored as "declined", "left" or
            // "removed" keeps that status while its name and member count are still brought up to
            // date.
            if (conversation.fields().groupStatus == QLatin1String("member")) changes.groupStatus = QStringLiteral("invited");
            changes.memberCount = invitation.memberCount;
            book_.put(conversation.copyWith(changes));
        }
        notifyListeners();
        keep();
    } catch (const OwnerGone&) {
        // Has to be caught ahead of the general handler, which would log it like an ordinary
        // failure and let the caller carry on with an engine that is gone.
        throw;
    } catch (...) {
        debugLine(QStringLiteral("groups: ") + errorText(std::current_exception()));
    }
}

// Overwrites the conversation's group fields with the service's details. With notify false nothing
// is announced or stored, and the caller must call notifyListeners() and keep() itself, as
// loadAllGroups and answerInvite do.
void VeltoChat::applyGroup(const GroupInfo& info, bool notify) {
    const Conversation& conversation = group(info.id);
    // Starts from the names already known and writes over them, so a member who is missing from
    // this list, or has neither nickname nor pin in it, keeps the earlier name.
    QMap<qint64, QString> names = conversation.fields().memberNames;
    for (const GroupMember& member : info.members) {
        if (member.publicNickname || member.publicPin) names.insert(member.userId, MemberName::of(member.publicNickname, member.publicPin));
    }
    ConversationChanges changes;
    if (!info.name.trimmed().isEmpty()) changes.name = info.name;
    // Whatever the status was before, details from the service make it "member" again, for example
    // after "left" or "declined".
    changes.groupStatus = QStringLiteral("member");
    changes.groupRole = info.role;
    changes.groupKind = info.kind;
    changes.memberCount = info.memberCount;
    changes.pictureHash = info.pictureHash;
    changes.memberNames = names;
    book_.put(conversation.copyWith(changes));
    if (!notify) return;
    notifyListeners();
    keep();
}

// Nothing is written before the service has answered, so a failed call reaches the caller as an
// exception and leaves no conversation behind. The key returned is that of the conversation
// applyGroup has just stored.
QCoro::Task<QString> VeltoChat::createGroup(QString name, QList<Json> members, QString kind, std::optional<QString> welcome) {
    auto creating = calls_->createGroup(name, members, kind, welcome, token());
    const GroupInfo info = co_await creating;
    applyGroup(info);
    co_return Conversation::keyForGroup(info.id);
}

// The service is asked first; if it fails, the status and the invitation lines stay as they were
// and the caller gets the exception. Accepting creates the conversation when there is none, while
// declining changes only one that exists.
QCoro::Task<> VeltoChat::answerInvite(qint64 groupId, bool accept) {
    const QString key = Conversation::keyForGroup(groupId);
    if (accept) {
        auto accepting = calls_->acceptInvite(groupId, token());
        const GroupInfo info = co_await accepting;
        applyGroup(info, false);
    } else {
        auto declining = calls_->declineInvite(groupId, token());
        co_await declining;
        if (const Conversation* stored = book_.find(key)) book_.put(withStatus(*stored, QStringLiteral("declined")));
    }
    // Looked up afresh, because the steps above may have put a new version of the conversation
    // into the book.
    if (const Conversation* stored = book_.find(key)) {
        const QString answer = accept ? QStringLiteral("accepted") : QStringLiteral("declined");
        // An invitation that already has an answer is passed over, so a second call does not
        // rewrite the first answer.
        book_.changeLines(
            *stored, [](const ChatLine& line) { return line.groupInvite > 0 && !line.extras().groupInviteAnswer; },
            [&](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine answered = line;
                answered.editExtras().groupInviteAnswer = answer;
                return answered;
            });
    }
    notifyListeners();
    keep();
    // The history loads in a task of its own: the answer is complete without it, and a slow or
    // failed load does not hold it up.
    if (accept) {
        // The group's latest lines, written before the member joined.
        startOwnedTask(this, QStringLiteral("chat history"), [this, key]() -> QCoro::Task<> { co_await loadEarlier(key); });
    }
}

// Leaving is the removal of the member's own id from the group. The conversation and its lines
// stay in the book with the status "left", set only once the service has agreed.
QCoro::Task<> VeltoChat::leaveGroup(qint64 groupId) {
    auto leaving = calls_->removeFromGroup(groupId, me(), token());
    co_await leaving;
    if (const Conversation* stored = book_.find(Conversation::keyForGroup(groupId))) {
        book_.put(withStatus(*stored, QStringLiteral("left")));
    }
    notifyListeners();
    keep();
}

// Works like leaveGroup, with the status "removed": the group goes at the service, and the
// conversation stays here.
QCoro::Task<> VeltoChat::deleteGroup(qint64 groupId) {
    auto deleting = calls_->deleteGroup(groupId, token());
    co_await deleting;
    if (const Conversation* stored = book_.find(Conversation::keyForGroup(groupId))) {
        book_.put(withStatus(*stored, QStringLiteral("removed")));
    }
    notifyListeners();
    keep();
}

}  // namespace velto
