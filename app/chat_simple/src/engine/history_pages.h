#pragma once
// History paging: one earlier page of a friend or group chat from the service, merged into the
// conversation as it stands when the page arrives. The chat engine (velto_chat.h) owns it; the
// conversation page, the add-ons and the seen marks reach it through `chat.history()`.
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/server/message_transport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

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
    };

    HistoryPages(ConversationBook& book, ChatCalls& calls, LineReceiver& receiver, ChatTranscripts& transcripts, Engine engine)
        : book_(book), calls_(calls), receiver_(receiver), transcripts_(transcripts), engine_(std::move(engine)) {}

    // True when the service has earlier pages still.
    QCoro::Task<bool> loadEarlier(QString key, qint64 limit = 50);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    LineReceiver& receiver_;
    ChatTranscripts& transcripts_;
    Engine engine_;
};

}  // namespace velto
