#pragma once
// Group chats as received: the members' lines, invitations and removals, and the notices the
// service writes about the group and its lines. The line receiver (line_receiver.h) owns it and
// hands it each group message; it applies pins, titles and threads through the receiver.
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/chat_names.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/line_marks.h"
#include "chat_simple/src/models/chat_signal.h"
#include "chat_simple/src/server/server_message.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

class LineReceiver;
struct GroupNotice;

class GroupLines {
public:
    // Chats whose reactions to a line are read again after the batch: its key and server id.
    using StaleReactions = std::vector<std::pair<QString, qint64>>;

    GroupLines(ConversationBook& book, AccountSession& account, ChatEvents& events, const ChatHooks& hooks, LineMarks& marks,
               LineReceiver& receiver)
        : book_(book), account_(account), events_(events), hooks_(hooks), names_(hooks), marks_(marks), receiver_(receiver) {}

    // Whether the message changed the group's chat in a way that is told.
    bool receive(const ServerMessage& message, const ChatSignal& signal, qint64 groupId, StaleReactions& staleReactions);

private:
    Conversation withSenderName(const Conversation& conversation, const ServerMessage& message);
    bool receiveInvite(const Conversation& conversation, const ServerMessage& message, qint64 groupId);
    bool receiveRemoved(const Conversation& conversation, const ServerMessage& message);
    bool receiveLine(const Conversation& conversation, const ServerMessage& message);
    bool receiveNotice(const Conversation& conversation, const ServerMessage& message, qint64 groupId,
                       const ChatSignal::Notice& event, StaleReactions& staleReactions);
    // A notice about one earlier line (reactions, transcripts, reveals, edits); none when it is about none.
    std::optional<bool> applyLineNotice(const Conversation& conversation, const GroupNotice& notice, StaleReactions& staleReactions);
    bool addNoticeLine(const Conversation& conversation, const ServerMessage& message, qint64 groupId, const GroupNotice& notice);

    ConversationBook& book_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    ChatNames names_;
    LineMarks& marks_;
    LineReceiver& receiver_;
};

}  // namespace velto
