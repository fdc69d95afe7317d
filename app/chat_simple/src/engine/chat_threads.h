#pragma once
// Threads of a conversation and titles of voice notes: the member's own changes, sent to the
// service where it keeps them. The line changes (line_changes.h) own it; the conversation page's
// thread bar and the line menu call it through `chat.threads()`.
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatThreads {
public:
    struct Engine {
        std::function<QString()> token;
        // Appear-offline: whether a failure is the service's refusal for it, and remembering
        // that this member refused.
        std::function<bool(const ApiException& error)> isAppearOfflineRefusal;
        std::function<QCoro::Task<>(qint64 userId)> appearOfflineRefusedBy;
        // Tells the screens; schedules the store write.
        std::function<void()> notify;
        std::function<void()> keep;
    };

    ChatThreads(ConversationBook& book, ChatCalls& calls, Engine engine)
        : book_(book), calls_(calls), engine_(std::move(engine)) {}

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
    Engine engine_;
};

}  // namespace velto
