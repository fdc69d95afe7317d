#pragma once
// Transcripts of recordings: the member's own text or pieces of it, sent to the service where it
// keeps them and written into the line; resetting one; and fetching the text that the service
// put together from pieces another device sent.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatTranscripts {
public:
    // Fetches started for the lines end with `owner`.
    ChatTranscripts(ConversationBook& book, ChatCalls& service, AccountSession& account, ChatEvents& events, const QObject* owner)
        : book_(book), service_(service), account_(account), events_(events), owner_(owner) {}

    QCoro::Task<> set(QString key, qint64 serverId, QString text);
    QCoro::Task<TranscriptState> setPiece(QString key, qint64 serverId, QList<Json> cues, qint64 minute, QString text,
                                          qint64 unit, qint64 units);
    QCoro::Task<> reset(QString key, qint64 serverId);
    QCoro::Task<TranscriptState> soFar(qint64 serverId);
    // Fetches the transcript put together so far and writes it into the line; never fails.
    void startJoinPieces(const QString& key, qint64 serverId);

private:
    // Writes the text into the lines of that message; whether one changed.
    bool write(const QString& key, qint64 serverId, const QString& text);
    QCoro::Task<> joinPieces(QString key, qint64 serverId);

    ConversationBook& book_;
    ChatCalls& service_;
    AccountSession& account_;
    ChatEvents& events_;
    const QObject* owner_;
};

}  // namespace velto
