// The read side of the chat engine: the listed order, unread counts, lookups, display names
// and the conversations that always exist.
#include "chat_simple/src/engine/velto_chat.h"

#include "chat_simple/src/engine/lock_target.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

const QString hereKey = QStringLiteral("here");
const QString otherDevicesTitle = QStringLiteral("To Your Other Devices");
constexpr qsizetype threadNameLength = 100;

QString firstCodePoints(const QString& text, qsizetype count) {
    qsizetype units = 0;
    for (qsizetype points = 0; units < text.size() && points < count; ++points) {
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return text.left(units);
}

}  // namespace

Conversation VeltoChat::madeConversation(const QString& key, const QString& name, qint64 userId, bool historyDone) {
    ConversationFields fields;
    fields.key = key;
    fields.name = name;
    fields.userId = userId;
    fields.historyDone = historyDone;
    return Conversation(std::move(fields));
}

const QList<Conversation>& VeltoChat::conversations() { return chatsOrder_.of(book_.all()); }

QList<Conversation> VeltoChat::listed() {
    const QList<Conversation>& order = conversations();
    if (!signedIn()) return order;
    const Conversation& self = yourself();
    return chatsOrder_.withYourself(self, !hooks.keepYourselfAtTop || hooks.keepYourselfAtTop());
}

int VeltoChat::unread() const {
    int count = 0;
    for (const Conversation& conversation : book_.all()) count += conversation.unseen();
    return count;
}

int VeltoChat::unreadFrom() const {
    return int(std::count_if(book_.all().begin(), book_.all().end(),
                             [](const Conversation& conversation) { return conversation.unseen() > 0; }));
}

const Conversation& VeltoChat::conversationWith(qint64 userId) {
    const QString key = Conversation::keyFor(userId);
    if (const Conversation* found = book_.find(key)) return *found;
    return book_.put(madeConversation(key, QString(), userId, false));
}

const Conversation& VeltoChat::here() {
    if (const Conversation* found = book_.find(hereKey)) return *found;
    return book_.put(madeConversation(hereKey, QStringLiteral("On This Device"), 0, true));
}

const Conversation& VeltoChat::circleBox(qint64 circleId) {
    const QString key = Conversation::circleKey(circleId);
    if (const Conversation* found = book_.find(key)) return *found;
    return book_.put(madeConversation(key, QString(), 0, true));
}

const Conversation& VeltoChat::yourself() {
    const Conversation* found = book_.find(Conversation::keyForSelf());
    if (found && found->threadById(ChatThread::otherDevices)) return *found;
    ConversationChanges changes;
    changes.threads = QList<ChatThread>{ChatThread{ChatThread::otherDevices, otherDevicesTitle}};
    const Conversation base = found ? *found : madeConversation(Conversation::keyForSelf(), QStringLiteral("Yourself"), 0, false);
    return book_.put(base.copyWith(changes));
}

QString VeltoChat::nameOf(const Conversation& conversation) const {
    if (conversation.isSelf()) return QStringLiteral("Yourself");
    if (conversation.isCircle()) {
        const auto name = hooks.circleName ? hooks.circleName(conversation.circleId()) : std::nullopt;
        return name.value_or(QStringLiteral("Circle"));
    }
    if (conversation.isHere()) return QStringLiteral("On This Device");
    if (conversation.groupId() > 0) return hooks.emojiColour ? hooks.emojiColour(conversation.name()) : conversation.name();
    return hooks.labelOf ? hooks.labelOf(conversation.userId()) : QString();
}

QString VeltoChat::authorOf(const Conversation& conversation, const ChatLine& line) const {
    if (line.fromMe) return QStringLiteral("You");
    if (auto label = hooks.friendLabel ? hooks.friendLabel(line.fromUserId) : std::nullopt) return *label;
    if (!line.fromName.isEmpty()) return line.fromName;
    const auto named = conversation.fields().memberNames.constFind(line.fromUserId);
    if (named != conversation.fields().memberNames.cend()) return *named;
    return hooks.labelOf ? hooks.labelOf(line.fromUserId) : QString();
}

std::optional<QString> VeltoChat::keyOf(const ChatLine& line) const {
    for (const Conversation& conversation : book_.all()) {
        for (const ChatLine& held : conversation.lines()) {
            if (held.id == line.id) return conversation.key();
        }
    }
    return std::nullopt;
}

std::optional<QString> VeltoChat::keyOfServerId(qint64 serverId) const {
    if (serverId <= 0) return std::nullopt;
    for (const Conversation& conversation : book_.all()) {
        if (book_.lineByServerId(conversation, serverId)) return conversation.key();
    }
    return std::nullopt;
}

std::optional<ChatThread> VeltoChat::selfThread(const Conversation& conversation) const {
    if (!conversation.isSelf()) return std::nullopt;
    return ChatThread{ChatThread::otherDevices, otherDevicesName()};
}

std::optional<MessageThreadRef> VeltoChat::selfThreadRef(const Conversation& conversation) const {
    if (!conversation.isSelf()) return std::nullopt;
    return MessageThreadRef{ChatThread::otherDevices, otherDevicesName()};
}

QString VeltoChat::otherDevicesName() const {
    const QString& deviceName = receiver_->systemMessages().deviceName();
    const QString name = deviceName.isEmpty() ? otherDevicesTitle : otherDevicesTitle + QStringLiteral(" · from ") + deviceName;
    return firstCodePoints(name, threadNameLength);
}

QCoro::Task<QList<UserDeviceInfo>> VeltoChat::devicesOf(qint64 userId) {
    co_return co_await setup_.calls->devicesOf(userId, token());
}

QCoro::Task<MessageInfo> VeltoChat::info(ChatLine line) {
    auto asking = setup_.calls->info(line.serverId, token());
    co_return co_await asking;
}

QCoro::Task<GroupMessageInfo> VeltoChat::groupInfo(ChatLine line) {
    auto asking = setup_.calls->groupMessageInfo(line.serverId, token());
    co_return co_await asking;
}

MessageTarget VeltoChat::lockTo(const QString& key) const {
    const Conversation* conversation = book_.find(key);
    if (!conversation) return QString();
    return lockTargetOf(*conversation, me());
}

}  // namespace velto
