#pragma once
// Delivers the member's own text lines: one attempt at a time per line, settling the line with
// what the service answered, and trying again later while the service cannot take it for a
// while (a week at most, and only where the service drops repeated client ids). It also hands
// out the local ids of lines not yet sent and the server ids of lines kept here only, and keeps
// whether the service drops repeated client ids, as its answers tell.
//
// The rest of the text road is its own too: files and albums (file_sender.h), and scheduled and
// delayed lines (scheduled_lines.h).
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/chat_send_options.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/engine/line_retries.h"
#include "chat_simple/src/engine/scheduled_lines.h"
#include "chat_simple/src/engine/sync_state.h"
#include "chat_simple/src/engine/system_messages.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>

namespace velto {

struct ApiException;

class LineSender {
public:
    // Retries wait only while `sync` runs; a refusal for appear-offline goes to the neighbours'
    // `hooks`; the self chat's thread is named by `system`. The files' parts are FileSender's.
    // Timers and answers stop with `owner`.
    LineSender(ConversationBook& book, MessageTransport& transport, MessageService& service, ScheduledCalls& scheduled,
               AccountSession& account, ChatEvents& events, const ChatHooks& hooks, const SyncState& sync, LineRetries& retries,
               const SystemMessages& system, const QSet<QString>& selfieChats, const FileSender::Locks& locks,
               const std::vector<FileSender::SentListener>& sentListeners, QObject* owner);

    FileSender& files() { return files_; }
    ScheduledLines& scheduled() { return scheduled_; }

    // Whether the service drops repeated client ids, so a line may be sent again safely. Every
    // answer to a send tells it; a change is kept. The store's head puts it back as it was kept.
    bool dedupes() const { return dedupes_; }
    void learnDedupes(bool echoed);
    void takeDedupes(bool dedupes) { dedupes_ = dedupes; }

    QString localId();
    // Negative and falling, so lines kept here only never meet a server id.
    qint64 localServerId();

    // A text line of the chat: kept here only in the chat on this device, else shown at once and
    // sent (after the chat's automatic delay unless told otherwise); none for an empty text or
    // an unknown chat.
    QCoro::Task<std::optional<ChatLine>> send(QString key, QString text, ChatSendOptions options = {});
    // Sends a failed line again.
    QCoro::Task<> retry(QString key, QString lineId);
    // Keeps a line of the chat that lives on this device only, and tells and writes it.
    ChatLine keepHere(const Conversation& conversation, const ChatLine& line);

    // One attempt to send the line; a failure marks the line or schedules the next attempt.
    QCoro::Task<> deliver(QString key, QString lineId);
    void retryLater(const QString& key, const QString& lineId, std::chrono::milliseconds wait);
    void cancelRetry(const QString& lineId);
    // Cancels every waiting retry.
    void stop();
    // Forgets the attempts counted so far.
    void forget() { attempts_.clear(); }

private:
    TextSendOptions optionsFor(const Conversation& conversation, const ChatLine& line, int attempt) const;
    // Settles the line with what the service answered to a send, or to a delayed send.
    void settleSent(const QString& key, const Conversation& conversation, const ChatLine& line, const TextSent& sent);
    void settleDelayed(const QString& key, const QString& lineId, const ScheduledSend& scheduled);
    void failed(const QString& key, const QString& lineId, int attempt, std::exception_ptr error);

    ConversationBook& book_;
    MessageTransport& transport_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    const SyncState& sync_;
    LineRetries& retries_;
    const SystemMessages& system_;
    QObject* owner_;
    qint64 localIdCount_ = 0;
    qint64 lastLocalServerId_ = 0;
    QHash<QString, int> attempts_;
    bool dedupes_ = false;
    FileSender files_;
    ScheduledLines scheduled_;
};

}  // namespace velto
