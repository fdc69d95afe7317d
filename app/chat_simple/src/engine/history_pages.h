#pragma once
// History paging: one earlier page of a friend or group chat from the service, merged into the
// conversation as it stands when the page arrives, each message made a line the way the line
// receiver makes it. The line receiver (line_receiver.h) owns it; the conversation page, the
// add-ons and the seen marks reach it through `chat.history()`.
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class LineReceiver;

class HistoryPages {
public:
    struct Engine {
        std::function<bool()> signedIn;
        std::function<qint64()> me;
        std::function<QString()> token;
        // Lives as long as the signed-in account: a page that comes after sign-out is dropped.
        std::function<const QObject*()> accountScope;
        // Tells the screens at once, also while a backlog holds other notices: the member asked
        // for the page. Schedules the store write.
        std::function<void()> changed;
        std::function<void()> keep;
        // Fetches the whole transcript of a voice note from its pieces, on its own.
        std::function<void(const QString& key, qint64 serverId)> joinTranscriptPieces;
    };

    HistoryPages(ConversationBook& book, ChatCalls& calls, LineReceiver& receiver, Engine engine)
        : book_(book), calls_(calls), receiver_(receiver), engine_(std::move(engine)) {}

    // True when the service has earlier pages still.
    QCoro::Task<bool> loadEarlier(QString key, qint64 limit = 50);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    LineReceiver& receiver_;
    Engine engine_;
};

}  // namespace velto
