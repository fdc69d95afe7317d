#pragma once
// What the engine seals a chat's texts, edits and reactions for: the member's own id in the
// self chat (their other devices), else the friend's user id or "group:<id>".
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/server/message_target.h"

namespace velto {

inline MessageTarget lockTargetOf(const Conversation& conversation, qint64 me) {
    if (conversation.isSelf()) return me;
    const auto to = conversation.to();
    if (const auto* text = std::get_if<QString>(&to)) return *text;
    return std::get<qint64>(to);
}

// The same for the chat under `key`; an empty target when there is no such chat.
inline MessageTarget lockTargetIn(const ConversationBook& book, const QString& key, qint64 me) {
    const Conversation* conversation = book.find(key);
    if (!conversation) return QString();
    return lockTargetOf(*conversation, me);
}

}  // namespace velto
