#pragma once
// Seen marks and the open chat: marking lines read and telling the service and the senders, and
// the chat open on screen, whose live locations the live-location watch keeps fresh. The line
// receiver (line_receiver.h) owns it; the conversation page, the chats list and the parts that read
// the open chat call it through `chat.seenMarks()`.
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/live_location_watch.h"
#include "chat_simple/src/server/message_transport.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatNotifications;

class SeenMarks {
public:
    struct Engine {
        std::function<bool()> signedIn;
        std::function<qint64()> me;
        std::function<QString()> token;
        // Appear-offline: whether the member hides from that member, and from everyone.
        std::function<bool(qint64 userId)> hidesFrom;
        std::function<bool()> hiddenFromEveryone;
        // The first page of history of a chat opened before any was read.
        std::function<QCoro::Task<>(QString key)> loadEarlier;
        // Tells the screens; schedules the store write.
        std::function<void()> notify;
        std::function<void()> keep;
    };

    SeenMarks(ConversationBook& book, ChatCalls& calls, ChatNotifications* notifications, LiveLocationWatch& live,
              Engine engine)
        : book_(book), calls_(calls), notifications_(notifications), live_(live), engine_(std::move(engine)) {}

    const std::optional<QString>& openKey() const { return openKey_; }
    QCoro::Task<> markSeen(QString key, bool tell = true);
    // How many chats were marked.
    QCoro::Task<int> markAllSeen();
    QCoro::Task<> openChat(QString key);
    // Only the chat still open closes: a page that lost the race with a newer one leaves it.
    void closeChat(const QString& key);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    ChatNotifications* notifications_;
    LiveLocationWatch& live_;
    Engine engine_;
    std::optional<QString> openKey_;
};

}  // namespace velto
