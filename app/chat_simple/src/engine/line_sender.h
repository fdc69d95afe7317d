#pragma once
// Delivers the member's own text lines: one attempt at a time per line, settling the line with
// what the service answered, and trying again later while the service cannot take it for a
// while (a week at most, and only where the service drops repeated client ids). It also hands
// out the local ids of lines not yet sent and the server ids of lines kept here only, and keeps
// whether the service drops repeated client ids, as its answers tell.
//
// The rest of the send road is its own too: files and albums (file_sender.h), scheduled and
// delayed lines (scheduled_lines.h), and voice notes and locations (voice_and_locations.h).
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/engine/line_retries.h"
#include "chat_simple/src/engine/scheduled_lines.h"
#include "chat_simple/src/engine/voice_and_locations.h"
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
    struct Engine {
        std::function<bool()> signedIn;
        std::function<QString()> token;
        std::function<qint64()> me;
        // Retries wait only while the engine syncs.
        std::function<bool()> syncing;
        std::function<QString()> otherDevicesName;
        // The service refused a line to that member (0: unknown).
        std::function<void(const ApiException& refusal, qint64 userId)> refused;
        std::function<void()> notify;
        std::function<void()> keep;
    };

    // What the parts of the send road are built with.
    struct Parts {
        MessageService& service;
        ChatCalls& calls;
        FileSender::Engine files;
        ScheduledLines::Engine scheduled;
        VoiceAndLocations::Engine voice;
    };

    // Timers and answers stop with `owner`.
    LineSender(ConversationBook& book, MessageTransport& transport, LineRetries& retries, Engine engine, Parts parts, QObject* owner);

    FileSender& files() { return files_; }
    ScheduledLines& scheduled() { return scheduled_; }
    VoiceAndLocations& voiceAndLocations() { return voice_; }

    // Whether the service drops repeated client ids, so a line may be sent again safely. Every
    // answer to a send tells it; a change is kept. The store's head puts it back as it was kept.
    bool dedupes() const { return dedupes_; }
    void learnDedupes(bool echoed);
    void takeDedupes(bool dedupes) { dedupes_ = dedupes; }

    QString localId();
    // Negative and falling, so lines kept here only never meet a server id.
    qint64 localServerId();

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
    LineRetries& retries_;
    Engine engine_;
    QObject* owner_;
    qint64 localIdCount_ = 0;
    qint64 lastLocalServerId_ = 0;
    QHash<QString, int> attempts_;
    bool dedupes_ = false;
    FileSender files_;
    ScheduledLines scheduled_;
    VoiceAndLocations voice_;
};

}  // namespace velto
