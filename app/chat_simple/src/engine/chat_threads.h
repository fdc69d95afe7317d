#pragma once
// Threads of a conversation and titles of voice notes: the member's own changes, sent to the
// service where it keeps them. The line changes (line_changes.h) own it; the conversation page's
// thread bar and the line menu call it through `chat.threads()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatThreads {
public:
    // A refusal for appear-offline goes to the neighbours' `hooks`.
    ChatThreads(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events, const ChatHooks& hooks)
        : book_(book), calls_(calls), account_(account), events_(events), hooks_(hooks) {}

    // A new thread of the chat (named "Thread" when the name is blank).
    ChatThread add(const QString& key, const QString& name);
    void rename(const QString& key, const QString& threadId, const QString& name);
    // Files the line under the thread, or under none; whether the service took it (own sent
    // lines of a friend chat only; others move here only).
    QCoro::Task<bool> moveTo(QString key, QString lineId, std::optional<ChatThread> thread);
    void refile(const QString& key, const QString& lineId, const std::optional<QString>& threadId);
    // Renames an own voice note; an appear-offline refusal reaches the caller.
    QCoro::Task<bool> renameVoiceNote(QString key, QString lineId, QString title);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
};

}  // namespace velto
