/*
 * Turns a conversation and one line into the answers the message menu and the delete question
 * need, keeping no state between calls. lineMenuInputs gathers the menu's flags and leans on
 * canWrite, isOwnPlace and privateReplyWords for the parts that have rules of their own, while
 * deletePlanFor picks the way and the wording of a delete. A groupId of 1 or more is read as a
 * group throughout, and a serverId of 1 or more as a line that was sent.
 */
#include "chat_ui/src/line_menu/line_menu_rules.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/line_menu/delayed_lines.h"

namespace velto {

bool isOwnPlace(const Conversation& conversation) { return conversation.isSelf() || conversation.isHere(); }

bool isFriendChat(const Conversation& conversation) { return !isOwnPlace(conversation) && conversation.groupId() < 1; }

bool canWrite(const Conversation& conversation) {
    if (conversation.groupId() < 1) return true;
    return conversation.canWriteGroup() && !conversation.readOnlyGroup();
}

// The order of the tests decides the name: an own place is settled before the friend and group
// branches. In a group, a line without a user id gets the hook's label for 0, or an empty string
// while no hook is set.
QString lineAuthor(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line) {
    if (line.fromMe) return QStringLiteral("You");
    if (isOwnPlace(conversation)) return line.fromName.isEmpty() ? QStringLiteral("Another device") : line.fromName;
    if (conversation.groupId() < 1) return chat.nameOf(conversation);
    if (line.fromUserId < 1) return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(0) : QString();
    return chat.authorOf(conversation, line);
}

// Offered for another member's line in a group. An open group needs a line without an audience; a
// moderated one needs an admin reading a line addressed to "staff". A different group kind ends in
// none.
std::optional<QString> privateReplyWords(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line) {
    if (conversation.groupId() < 1 || line.fromMe || line.notice || line.fromUserId < 1) return std::nullopt;
    const QString& kind = conversation.fields().groupKind;
    if (kind == QLatin1String("open") && line.extras().audience.isEmpty())
        return QStringLiteral("Only you and ") + lineAuthor(chat, conversation, line) + QStringLiteral(" see it, here in the group");
    if (kind == QLatin1String("moderated") && conversation.isGroupAdmin() && line.extras().audience == QLatin1String("staff"))
        return QStringLiteral("Only ") + lineAuthor(chat, conversation, line) + QStringLiteral(" and the admins see it");
    return std::nullopt;
}

MessageMenuInputs lineMenuInputs(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line,
                                 bool canReport) {
    MessageMenuInputs inputs;
    const bool group = conversation.groupId() >= 1;
    // In a friend chat a set readAt ends editing, while in a group it is not looked at. A negative
    // serverId passes the tests against 0 here and for pin, react and reply, but not the >= 1 of
    // Info and Report.
    inputs.mayEdit = line.fromMe && line.serverId != 0 && !line.text.trimmed().isEmpty() && (group || !line.readAt);
    inputs.info = line.serverId >= 1;
    inputs.merge = mergeableSet(&conversation, line).size() >= 2;
    inputs.pin = line.serverId != 0;
    inputs.react = line.serverId != 0;
    inputs.reply = line.serverId != 0 && canWrite(conversation);
    // The user a report would be about: the writer in a group, the other side in a friend chat.
    const qint64 other = group ? line.fromUserId : conversation.userId();
    inputs.report = canReport && !line.fromMe && line.serverId >= 1 && !line.id.startsWith(QLatin1String("sys")) &&
                   !isOwnPlace(conversation) && other >= 1;
    inputs.privateReplyWords = privateReplyWords(chat, conversation, line);
    inputs.replyIsPublic = group && conversation.isGroupAdmin() && line.extras().audience == QLatin1String("staff");
    return inputs;
}

DeletePlan deletePlanFor(const Conversation& conversation, const ChatLine& line) {
    const bool sent = line.serverId >= 1;
    const bool group = conversation.groupId() >= 1;
    const bool ownPlace = isOwnPlace(conversation);
    // In a friend chat, an own line with serverId 7 goes forBoth until deliveredAt is set, and
    // hereOnly after that. With serverId 0 it is dropUnsent wherever it stands.
    const bool forBoth = line.fromMe && sent && (ownPlace || group || !line.deliveredAt);
    DeletePlan plan;
    plan.way = !sent ? DeletePlan::Way::dropUnsent : forBoth ? DeletePlan::Way::forBoth : DeletePlan::Way::hereOnly;
    if (conversation.isHere() || !sent || ownPlace)
        plan.words = QStringLiteral("Deleted from this device.");
    else if (forBoth && !group)
        plan.words = QStringLiteral("Deleted for both of you (it hasn't reached them yet).");
    else if (forBoth)
        plan.words = QStringLiteral("Deleted for everyone (it hasn't reached them yet).");
    else
        plan.words = QStringLiteral("Deleted from this device. They keep theirs.");
    return plan;
}

QString privateAudience(const Conversation& conversation) {
    return conversation.fields().groupKind == QLatin1String("moderated") ? QStringLiteral("private") : QStringLiteral("pair");
}

}  // namespace velto
