#pragma once
// Seen marks and the open chat: marking lines read and telling the service and the senders, and
// the chat open on screen, whose live locations the live-location watch keeps fresh. The line
// receiver (line_receiver.h) owns it; the conversation page, the chats list and the parts that read
// the open chat call it through `chat.seenMarks()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/live_location_watch.h"
#include "chat_simple/src/server/message_transport.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatNotifications;
class HistoryPages;

class SeenMarks {
public:
    // Appear-offline comes from the neighbours' `hooks`; a chat opened before any history was
    // read pages its first lines from `history`.
    SeenMarks(ConversationBook& book, ChatCalls& calls, GroupCalls& groups, AccountSession& account, ChatEvents& events,
              const ChatHooks& hooks, ChatNotifications* notifications, LiveLocationWatch& live, HistoryPages& history)
        : book_(book),
          calls_(calls),
          groups_(groups),
          account_(account),
          events_(events),
          hooks_(hooks),
          notifications_(notifications),
          live_(live),
          history_(history) {}

    const std::optional<QString>& openKey() const { return openKey_; }
    QCoro::Task<> markSeen(QString key, bool tell = true);
    // How many chats were marked.
    QCoro::Task<int> markAllSeen();
    QCoro::Task<> openChat(QString key);
    // Only the chat still open closes: a page that lost the race with a newer one leaves it.
    void closeChat(const QString& key);

private:
    bool hidesFrom(qint64 userId) const { return hooks_.hidesFrom && hooks_.hidesFrom(userId); }

    ConversationBook& book_;
    ChatCalls& calls_;
    GroupCalls& groups_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    ChatNotifications* notifications_;
    LiveLocationWatch& live_;
    HistoryPages& history_;
    std::optional<QString> openKey_;
};

}  // namespace velto
