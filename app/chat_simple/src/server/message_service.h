#pragma once
// The client of the chat server's message, connection, chat, scheduled-send and transcript
// calls. It keeps no chat state: every operation builds one request, sends it through its
// ApiClient and turns the answer into a small record. Bodies of texts, places and pings are
// sealed for the receiver's devices (or with the group key) just before upload, except empty
// bodies and control lines; `send` posts exactly what it is given. Files go through files().
//
// The chat engine owns the long-lived instance and sets the client-id hook; the call engine,
// silent pings, receipts and session flows post their control lines through `send`.
#include "api_client/src/api_client.h"
#include "chat_simple/src/models/chat_reaction.h"
#include "chat_simple/src/models/user_device_info.h"
#include "chat_simple/src/server/message_call_records.h"
#include "chat_simple/src/server/message_files.h"
#include "chat_simple/src/server/message_group_calls.h"
#include "chat_simple/src/server/message_scheduled_calls.h"
#include "chat_simple/src/server/message_pages.h"
#include "chat_simple/src/server/message_seal.h"
#include "chat_simple/src/server/message_target.h"
#include "chat_simple/src/server/message_transport.h"
#include "chat_simple/src/server/sent_records.h"
#include "chat_simple/src/server/transcript_records.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;

struct LocationUpdate {
    LocationUpdate() {}
    std::optional<double> accuracy;
    std::optional<double> speed;
    std::optional<double> avgSpeed;
};

// The background socket's address on the service of `api`: over wss when it is https.
QUrl backgroundUrl(const ApiClient& api, qint64 cursor, bool takePlace, const QString& token);

class MessageService : public MessageTransport, public ChatCalls {
public:
    static constexpr qsizetype kMaxBody = 4000;

    // `onDedupes` hears after every send with a client id whether the service echoed it.
    MessageService(ApiClient& api, MessageKeys& keys, std::function<void(bool echoed)> onDedupes = {});

    ApiClient& api() const { return api_; }
    // The sends and downloads of files, which stream over the same client.
    MessageFiles& files() { return files_; }
    // The chat engine's scheduled sends and group calls over the same client.
    MessageScheduledCalls& scheduledCalls() { return scheduledCalls_; }
    MessageGroupCalls& groupCalls() { return groupCalls_; }

    // Sending.
    QCoro::Task<TextSent> sendText(MessageTarget to, QString body, QString token, TextSendOptions options = {}) override;
    QCoro::Task<ScheduledSend> sendDelayed(MessageTarget to, QString body, std::chrono::milliseconds delay,
                                           QString token, TextSendOptions options = {}) override;
    // Posts the body exactly as given (control lines); the new message id, 0 when absent.
    QCoro::Task<qint64> send(MessageTarget to, QString body, QString token, std::optional<qint64> replyTo = {},
                             std::optional<QString> clientId = {}) override;
    QCoro::Task<SentMessage> sendLocation(MessageTarget to, QString body, double latitude, double longitude,
                                          QString clientId, QString token, LocationSendOptions options = {}) override;
    QCoro::Task<SentMessage> sendPing(qint64 to, QString body, QString token, std::optional<qint64> deviceId = {},
                                      std::optional<QString> clientId = {}) override;

    // Whether bodies for `to` are sealed (a user id above 0, or a "group:" text).
    static bool canLock(const MessageTarget& to);
    // The text cut to `max` code points, trailing white space removed when it was cut.
    static QString fitBody(const QString& text, qsizetype max = kMaxBody);

    // Receiving.
    QCoro::Task<MessagePage> poll(qint64 cursor, std::optional<QString> connectionId, QString token) override;
    // The messages of a decoded list; entries that do not read are skipped.
    static QList<ServerMessage> messagesIn(const Json& value, const MessageKeys& keys);
    QList<ServerMessage> messagesIn(const Json& value) const { return messagesIn(value, keys_); }
    QCoro::Task<ServerConnection> connect(bool takePlace, QString token) override;
    QCoro::Task<> disconnect(QString connectionId, QString token) override;
    // The background socket over a WebSocket, its frames decoded as they come.
    std::unique_ptr<MessageChannel> openChannel(qint64 cursor, bool takePlace, QString token) override;
    QCoro::Task<HistoryPage> history(std::optional<qint64> before, qint64 limit, qint64 with, QString token) override;
    QCoro::Task<QList<Json>> systemEvents(qint64 after, QString token) override;

    // Messages and chats already on the server.
    QCoro::Task<> editSent(QString body, qint64 id, MessageTarget to, QString token) override;
    QCoro::Task<> deleteSent(qint64 id, QString token) override;
    QCoro::Task<> setPinned(qint64 id, bool pinned, QString token) override;
    QCoro::Task<QList<MessagePin>> pins(std::optional<qint64> with, std::optional<qint64> group, QString token) override;
    QCoro::Task<QList<ChatReaction>> reactions(qint64 id, QString token) override;
    // The member's own reactions; an empty list removes them.
    QCoro::Task<QList<ChatReaction>> setReactions(QStringList emojis, qint64 id, QMap<QString, qint64> times,
                                                  MessageTarget to, QString token) override;
    QCoro::Task<> markRead(qint64 from, qint64 upTo, QString token) override;
    QCoro::Task<MessageInfo> info(qint64 id, QString token) override;
    QCoro::Task<RevealedBody> reveal(qint64 id, QString token) override;
    // No thread id moves the message back to the main conversation.
    QCoro::Task<> moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString token) override;
    // The title the server kept.
    QCoro::Task<QString> renameVoiceNote(qint64 id, QString title, QString token) override;
    QCoro::Task<MessageLocation> location(qint64 id, QString token) override;
    QCoro::Task<MessageLocation> updateLocation(qint64 id, double latitude, double longitude, QString token,
                                                LocationUpdate update = {});
    QCoro::Task<MessageLocation> stopLocation(qint64 id, QString token);
    QCoro::Task<MessageLocation> locationUnable(qint64 id, qint64 tries, QString token) override;
    QCoro::Task<ConversationLimits> settings(qint64 userId, QString token) override;
    QCoro::Task<ConversationLimits> setSettings(Json changes, qint64 userId, QString token) override;
    // The id up to which the chat was cleared, 0 when the answer has none.
    QCoro::Task<qint64> clearChat(bool deleteToo, std::optional<qint64> group, bool self, std::optional<qint64> with,
                                  QString token) override;
    // Asks the friend to agree that the chat be deleted from the server; the request id.
    QCoro::Task<qint64> deleteFromServer(qint64 userId, QString token) override;
    QCoro::Task<> answerDeleteRequest(bool deleteToo, qint64 requestId, QString token) override;
    QCoro::Task<QList<UserDeviceInfo>> devicesOf(qint64 userId, QString token) override;

    // Transcripts of recordings, whole or piece by piece; texts are sealed for `to`.
    QCoro::Task<> setTranscript(qint64 id, QString text, MessageTarget to, QString token) override;
    QCoro::Task<TranscriptState> setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute, QString text,
                                                    MessageTarget to, qint64 unit, qint64 units, QString token) override;
    QCoro::Task<TranscriptState> transcriptSoFar(qint64 id, QString token) override;
    QCoro::Task<TranscriptClaim> nextTranscriptPiece(qint64 id, std::optional<qint64> seconds, qint64 units,
                                                     QString token);
    QCoro::Task<> resetTranscript(qint64 id, QString token) override;

private:
    Json textBody(const MessageTarget& to, const QString& sealed, const TextSendOptions& options) const;

    QCoro::Task<MessageLocation> locationFrom(QCoro::Task<Json> call);
    QList<ChatReaction> reactionsIn(const Json& answer) const;

    ApiClient& api_;
    MessageKeys& keys_;
    MessageSeal seal_;
    MessageFiles files_;
    MessageScheduledCalls scheduledCalls_;
    MessageGroupCalls groupCalls_;
};

}  // namespace velto
