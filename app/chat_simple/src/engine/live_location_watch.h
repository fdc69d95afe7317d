#pragma once
// Keeps the friends' live locations in the open chat fresh: while a chat is open and the app is
// in front, each live place still running is read again from the service every 45 s. It also
// gathers which chats the screens show live locations for, the set the call engine's peer
// links follow. The line receiver (line_receiver.h) owns it.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SeenMarks;

class LiveLocationWatch {
public:
    // Whether the app is in front; none when unknown.
    using InFront = std::function<std::optional<bool>()>;

    // The open chat is the seen marks' (`seen`). The timer stops with `owner`.
    LiveLocationWatch(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events,
                      const SeenMarks& seen, const InFront& inFront, QObject* owner);

    // The open chat: it is watched and counts as a screen that shows its live locations.
    void opened(const QString& key);
    void closed();
    // The chat keys a screen (`screen`) shows live locations for; an empty set withdraws it.
    void showing(const void* screen, const QSet<QString>& keys);
    // The union of the keys every screen shows live locations for.
    ValueNotifier<QSet<QString>>& shownKeys() { return shownKeys_; }

private:
    QCoro::Task<> freshenOpen();
    QCoro::Task<> reRead(QString key, ChatLine line);

    ConversationBook& book_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    const SeenMarks& seen_;
    const InFront& inFront_;
    QObject* owner_;
    Timer timer_;
    std::map<const void*, QSet<QString>> shownBy_;
    ValueNotifier<QSet<QString>> shownKeys_;
};

}  // namespace velto
