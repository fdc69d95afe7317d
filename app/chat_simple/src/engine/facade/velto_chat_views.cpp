// The read side of the chat engine: the listed order, unread counts, lookups, display names
// and the conversations that always exist.
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

const QList<Conversation>& VeltoChat::conversations() { return chatsOrder_.of(book_.all()); }

// Signed out, the order is returned as it stands, without the member's own chat being added.
// Signed in, conversations() comes first because withYourself is given no list and relies on the
// order already worked out.
QList<Conversation> VeltoChat::listed() {
    const QList<Conversation>& order = conversations();
    if (!signedIn()) return order;
    const Conversation& self = yourself();
    // Without a hook the member's own chat goes to the top.
    return chatsOrder_.withYourself(self, !hooks.keepYourselfAtTop || hooks.keepYourselfAtTop());
}

// Counts lines where unreadFrom counts chats: with 3, 0 and 2 unseen lines this gives 5 and
// unreadFrom gives 2.
int VeltoChat::unread() const {
    int count = 0;
    for (const Conversation& conversation : book_.all()) count += conversation.unseen();
    return count;
}

int VeltoChat::unreadFrom() const {
    return int(std::count_if(book_.all().begin(), book_.all().end(),
                             [](const Conversation& conversation) { return conversation.unseen() > 0; }));
}

// Returns a reference, so there is no "not found" to check for; sendTo and ping use the result
// directly.
const Conversation& VeltoChat::conversationWith(qint64 userId) { return book_.withMember(userId); }

const Conversation& VeltoChat::here() { return book_.here(); }

const Conversation& VeltoChat::circleBox(qint64 circleId) { return book_.circleBox(circleId); }

const Conversation& VeltoChat::yourself() { return book_.yourself(); }

QString VeltoChat::nameOf(const Conversation& conversation) const { return names_.nameOf(conversation); }

QString VeltoChat::authorOf(const Conversation& conversation, const ChatLine& line) const {
    return names_.authorOf(conversation, line);
}

QString VeltoChat::wordsFor(const ChatLine& line) { return ChatNames(hooks).wordsFor(line); }

std::optional<QString> VeltoChat::sessionInvite(const QString& text) { return ChatNames::sessionInvite(text); }

// Compares ids, so a copy of a line will do. It walks the lines of every chat until the first
// match, which makes it costly to call often.
std::optional<QString> VeltoChat::keyOf(const ChatLine& line) const {
    for (const Conversation& conversation : book_.all()) {
        for (const ChatLine& held : conversation.lines()) {
            if (held.id == line.id) return conversation.key();
        }
    }
    return std::nullopt;
}

std::optional<QString> VeltoChat::keyOfServerId(qint64 serverId) const {
    // Zero stands for a line without a server id and could match an unrelated one, and negative
    // ids mean nothing to the service, so neither is looked up.
    if (serverId <= 0) return std::nullopt;
    for (const Conversation& conversation : book_.all()) {
        if (book_.lineByServerId(conversation, serverId)) return conversation.key();
    }
    return std::nullopt;
}

// The line is taken by value, so it lives in the coroutine while the service is asked. Failures go
// to the caller.
QCoro::Task<MessageInfo> VeltoChat::info(ChatLine line) {
    auto asking = setup_.calls->info(line.serverId, token());
    co_return co_await asking;
}

// Like info, but asks the group service, so it suits lines of a group.
QCoro::Task<GroupMessageInfo> VeltoChat::groupInfo(ChatLine line) {
    auto asking = setup_.groupCalls->groupMessageInfo(line.serverId, token());
    co_return co_await asking;
}

}  // namespace velto
