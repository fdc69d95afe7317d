#pragma once
// The member's changes to lines that exist: editing, deleting and pinning them, and deleting a
// whole friend chat from the service or answering a friend's request to. The service is asked
// first; local-only lines (negative server ids) change here only. The line changes
// (line_changes.h) own it; the conversation page and the line menu call it through `chat.edits()`.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/engine/line_retries.h"
#include "chat_simple/src/server/message_transport.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LineEdits {
public:
    // The receiver keeps the marks of edits and pins that the service's lines carry.
    // A deleted line's wait to send ends (`retries`); a chat deleted from the service is
    // forgotten through `receiver`, whose marks the edits and pins change.
    LineEdits(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events, LineRetries& retries,
              LineReceiver& receiver)
        : book_(book), calls_(calls), account_(account), events_(events), retries_(retries), receiver_(receiver) {}

    // False when the line is not sent yet, the text is empty or the service refused it.
    QCoro::Task<bool> edit(QString key, QString lineId, QString text);
    // Deletes an own line for everyone (`delete` of the documents).
    QCoro::Task<bool> deleteLine(QString key, QString lineId);
    // None on success, else a sentence for the member.
    QCoro::Task<std::optional<QString>> pin(QString key, QString lineId, bool pinned);
    // Reads the chat's pins from the service again; a failure is a debug line.
    QCoro::Task<> refreshPins(QString key);
    // The id of the request the friend is asked to answer.
    QCoro::Task<qint64> deleteFromServer(qint64 userId);
    QCoro::Task<> answerDeleteRequest(qint64 userId, qint64 requestId, bool deleteToo);

private:
    ConversationBook& book_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    LineRetries& retries_;
    LineReceiver& receiver_;
};

}  // namespace velto
