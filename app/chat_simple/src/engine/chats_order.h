#pragma once
// The chats list's order of the conversations: those with lines and the groups, newest line
// first, without the self and here chats. The chat engine asks for it on every redraw, so the
// order is kept until a conversation of the book changes.
#include "chat_simple/src/models/conversation.h"

#include <QList>
#include <memory>
#include <vector>

namespace velto {

class ChatsOrder {
public:
    // The order of `all`, made again only when one of its conversations changed since the last call.
    const QList<Conversation>& of(const std::vector<Conversation>& all);

    // When the newest line of the conversation came; the epoch for one without lines.
    static Timestamp latestAt(const Conversation& conversation);

private:
    std::vector<std::weak_ptr<const void>> seen_;
    QList<Conversation> order_;
};

}  // namespace velto
