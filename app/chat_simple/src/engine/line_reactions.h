#pragma once
// Reactions, reveal and pokes: the member's own reactions on a line (a whole set at once, or
// tap by tap gathered into one send), revealing a hidden line, and poking a friend. The line
// changes (line_changes.h) own it; the line menu and the reaction bar call it through
// `chat.reactions()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/engine/tap_batches.h"
#include "chat_simple/src/server/message_transport.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LineReactions {
public:
    // Batches of taps still waiting when `owner` goes end without a send.
    // A revealed line of the open chat is marked seen through `receiver`'s seen marks. Tap
    // batches stop with `owner`.
    LineReactions(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events, LineReceiver& receiver,
                  const QObject* owner);

    QCoro::Task<> react(QString key, QString lineId, QStringList emojis, QMap<QString, qint64> times);
    QCoro::Task<> tapReaction(QString key, QString lineId, QString emoji);
    QCoro::Task<> reveal(QString key, QString lineId);
    QCoro::Task<> ping(qint64 userId, QString body = {});

private:
    // Sends the member's reactions that the line holds now; a failure shows the service's again.
    QCoro::Task<> sendTaps(QString key, QString lineId);

    ConversationBook& book_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    LineReceiver& receiver_;
    // Taps on one line within 800 ms of each other make one service call.
    TapBatches taps_;
};

}  // namespace velto
