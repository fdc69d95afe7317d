#pragma once
// The names the chat engine shows for a conversation and for the author of a line, and the
// preview words of a line (for notices, quotes, searches and the chats list), from the
// neighbours' labels and emoji (chat_hooks.h). The engine and the line receiver read them.
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/models/conversation.h"

#include <QString>
#include <optional>

namespace velto {

class ChatNames {
public:
    explicit ChatNames(const ChatHooks& hooks) : hooks_(hooks) {}

    QString nameOf(const Conversation& conversation) const;
    QString authorOf(const Conversation& conversation, const ChatLine& line) const;
    // A friend's label, none for one who is no friend; any member's label.
    std::optional<QString> friendLabel(qint64 userId) const;
    QString labelOf(qint64 userId) const;

    QString wordsFor(const ChatLine& line) const;
    // The words shown for a session invitation, whose code never shows in a preview.
    static std::optional<QString> sessionInvite(const QString& text);

private:
    const ChatHooks& hooks_;
};

}  // namespace velto
