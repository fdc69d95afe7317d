#pragma once
// History paging: one earlier page of a friend or group chat from the service, merged into the
// conversation as it stands when the page arrives, each message made a line the way the line
// receiver makes it. The line receiver (line_receiver.h) owns it; the conversation page, the
// add-ons and the seen marks reach it through `chat.history()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatTranscripts;
class LineReceiver;

class HistoryPages {
public:
    // A page that comes after sign-out is dropped. A page the member asked for tells the screens
    // at once, also while a backlog holds other notices; its voice notes' whole transcripts are
    // fetched from their pieces (`transcripts`).
    HistoryPages(ConversationBook& book, ChatCalls& calls, GroupCalls& groups, AccountSession& account, ChatEvents& events,
                 LineReceiver& receiver, ChatTranscripts& transcripts)
        : book_(book),
          calls_(calls),
          groups_(groups),
          account_(account),
          events_(events),
          receiver_(receiver),
          transcripts_(transcripts) {}

    // True when the service has earlier pages still.
    QCoro::Task<bool> loadEarlier(QString key, qint64 limit = 50);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    GroupCalls& groups_;
    AccountSession& account_;
    ChatEvents& events_;
    LineReceiver& receiver_;
    ChatTranscripts& transcripts_;
};

}  // namespace velto
