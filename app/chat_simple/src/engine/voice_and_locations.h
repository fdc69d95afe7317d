#pragma once
// Voice notes and locations of a conversation: sending them, re-reading a live location from
// the service, telling that a location could not be given, and re-reading the locations a friend
// withheld. The line sender (line_sender.h) owns it; the composer, the location sheets and the
// live-location flows call it through `chat.voiceAndLocations()`.
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class VoiceAndLocations {
public:
    struct Engine {
        std::function<bool()> signedIn;
        std::function<qint64()> me;
        std::function<QString()> token;
        // The ids of a line kept on this device only, and keeping it there (the store write and
        // the screens' news included).
        std::function<QString()> localId;
        std::function<qint64()> localServerId;
        std::function<ChatLine(const Conversation& conversation, const ChatLine& line)> keepHere;
        // Tells the sent-file listeners.
        std::function<void(const SentFile& file)> tellSent;
        // The thread a line of the self chat is filed under, if any.
        std::function<std::optional<MessageThreadRef>(const Conversation& conversation)> selfThreadRef;
        std::function<void(const QString& key, const QString& lineId,
                           const std::function<std::optional<ChatLine>(const ChatLine&)>& change)>
            updateLine;
        // The receiver keeps an own line of the self chat it would otherwise take twice.
        std::function<void(qint64 serverId)> claimOwn;
        // A poll of the sync, and a follow of the scheduled lines.
        std::function<QCoro::Task<>()> poll;
        std::function<QCoro::Task<>()> followScheduled;
        // Whether a direct peer link carries the live location of this message now.
        std::function<bool(qint64 serverId)> freshLocationHook;
    };

    VoiceAndLocations(ConversationBook& book, MessageService& service, ChatCalls& calls, FileSender& files,
                      Engine engine)
        : book_(book), service_(service), calls_(calls), files_(files), engine_(std::move(engine)) {}

    // The new message's server id: 0 when none, negative for a line kept here only. A caller
    // that tries one note again passes the same `clientId` each time, so the service keeps one
    // message however many answers were lost; without one every call is a new note.
    QCoro::Task<qint64> sendVoiceNote(QString key, QByteArray bytes, QString fileName, std::optional<qint64> seconds,
                                      QString title, QString text, std::optional<ChatLine> replyTo = {},
                                      std::optional<QString> clientId = {});
    QCoro::Task<std::optional<ChatLine>> sendLocation(QString key, double latitude, double longitude,
                                                      std::optional<double> accuracy, QString caption = {},
                                                      qint64 liveMinutes = 0);
    QCoro::Task<std::optional<ChatLocation>> freshLocation(QString key, ChatLine line,
                                                           std::function<void(std::exception_ptr)> failed = {});
    QCoro::Task<std::optional<ChatLocation>> locationUnable(QString key, ChatLine line, qint64 tries);
    QCoro::Task<> seeWithheld(QString key);
    static QString soundMime(const QString& fileName);

private:
    ConversationBook& book_;
    MessageService& service_;
    ChatCalls& calls_;
    FileSender& files_;
    Engine engine_;
};

}  // namespace velto
