#pragma once
// The narrow parts of the chat service that the chat engine stands on. MessageTransport is
// what the chat sync and the line sender use: the poll, this app's connection, the background
// socket and the text sends. ChatCalls is the rest of what the engine asks of the service
// itself, ScheduledCalls what it asks of the sends that wait there, and GroupCalls what it
// asks of the groups. The message service is the real one of the first two and holds the real
// scheduled and group calls; engine tests put a fake in their place and run
// on the virtual clock. Uploads and downloads of files, posters and voice notes are
// not here: they stream over the message service's own client.
#include "chat_simple/src/models/chat_reaction.h"
#include "chat_simple/src/models/user_device_info.h"
#include "chat_simple/src/server/group_service.h"
#include "chat_simple/src/server/message_call_records.h"
#include "chat_simple/src/server/message_pages.h"
#include "chat_simple/src/server/message_target.h"
#include "chat_simple/src/server/sent_records.h"
#include "chat_simple/src/server/socket_frame.h"
#include "chat_simple/src/server/transcript_records.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct MessageThreadRef {
    QString id;
    QString name;
};

// Optional parts of the text sends. Not aggregates: g++ 12 destroys an aggregate temporary
// inside a co_await expression twice.
struct TextSendOptions {
    TextSendOptions() {}
    std::optional<qint64> replyTo;
    std::optional<MessageThreadRef> thread;
    bool hidden = false;
    qint64 addTo = 0;
    std::optional<QString> clientId;
    QString audience;  // sendText only: "pair" or "private" for a group line
    bool once = false;  // one try: the chat engine's later attempts of a line
};

// Optional parts of a place sent.
struct LocationSendOptions {
    LocationSendOptions() {}
    std::optional<double> accuracy;
    qint64 liveMinutes = 0;  // -1: until stopped
    std::optional<MessageThreadRef> thread;
};

// One opening background socket. It says `opened` once it is up, then hands on each frame in
// the order it came; `failed` and `closed` end it, after every frame that came before them. Closing it from this side says nothing more. Its address carries
// the account's token as a query value, so a failure leaves it only through fail(), which takes
// the token out of the text before anyone logs it.
class MessageChannel : public QObject {
    Q_OBJECT
public:
    explicit MessageChannel(QUrl address) : address_(std::move(address)) {}
    const QUrl& address() const { return address_; }

    virtual void ping() = 0;
    // Cuts the socket off; `closed` follows.
    virtual void abort() = 0;
    // A normal close from this side.
    virtual void close() = 0;

signals:
    void opened();
    void frame(velto::SharedSocketFrame frame);
    void failed(const QString& why, QPrivateSignal);
    void closed();

protected:
    // Says `failed` with `why`, the address shown without its query and the token's value
    // taken out wherever else it stands.
    void fail(const QString& why);

private:
    QUrl address_;
};

class MessageTransport {
public:
    virtual ~MessageTransport() = default;

    virtual QCoro::Task<MessagePage> poll(qint64 cursor, std::optional<QString> connectionId, QString token) = 0;
    virtual QCoro::Task<ServerConnection> connect(bool takePlace, QString token) = 0;
    virtual QCoro::Task<> disconnect(QString connectionId, QString token) = 0;
    // The background socket from this cursor on, opening.
    virtual std::unique_ptr<MessageChannel> openChannel(qint64 cursor, bool takePlace, QString token) = 0;
    virtual QCoro::Task<TextSent> sendText(MessageTarget to, QString body, QString token, TextSendOptions options = {}) = 0;
    virtual QCoro::Task<ScheduledSend> sendDelayed(MessageTarget to, QString body, std::chrono::milliseconds delay,
                                                   QString token, TextSendOptions options = {}) = 0;

    // Hears after every send with a client id whether the service echoed it (and so drops repeats).
    std::function<void(bool echoed)> onDedupes;
};

// The engine's calls beside the sync and the sender. Bodies and texts go as they are written;
// the message service seals them for `to` on the way, as it does for the text sends.
class ChatCalls {
public:
    virtual ~ChatCalls() = default;

    // Earlier messages with one friend, and the account's system events after a cursor.
    virtual QCoro::Task<HistoryPage> history(std::optional<qint64> before, qint64 limit, qint64 with, QString token) = 0;
    virtual QCoro::Task<QList<Json>> systemEvents(qint64 after, QString token) = 0;
    // A control line posted exactly as given (a delivery receipt); the new message id, 0 when absent.
    virtual QCoro::Task<qint64> send(MessageTarget to, QString body, QString token, std::optional<qint64> replyTo = {},
                                     std::optional<QString> clientId = {}) = 0;
    virtual QCoro::Task<SentMessage> sendPing(qint64 to, QString body, QString token, std::optional<qint64> deviceId = {},
                                              std::optional<QString> clientId = {}) = 0;
    virtual QCoro::Task<SentMessage> sendLocation(MessageTarget to, QString body, double latitude, double longitude,
                                                  QString clientId, QString token, LocationSendOptions options = {}) = 0;

    // Messages and chats already on the server.
    virtual QCoro::Task<> editSent(QString body, qint64 id, MessageTarget to, QString token) = 0;
    virtual QCoro::Task<> deleteSent(qint64 id, QString token) = 0;
    virtual QCoro::Task<> setPinned(qint64 id, bool pinned, QString token) = 0;
    virtual QCoro::Task<QList<MessagePin>> pins(std::optional<qint64> with, std::optional<qint64> group, QString token) = 0;
    virtual QCoro::Task<QList<ChatReaction>> reactions(qint64 id, QString token) = 0;
    // The member's own reactions; an empty list removes them. The answer: all of the message's.
    virtual QCoro::Task<QList<ChatReaction>> setReactions(QStringList emojis, qint64 id, QMap<QString, qint64> times,
                                                          MessageTarget to, QString token) = 0;
    virtual QCoro::Task<> markRead(qint64 from, qint64 upTo, QString token) = 0;
    virtual QCoro::Task<MessageInfo> info(qint64 id, QString token) = 0;
    virtual QCoro::Task<RevealedBody> reveal(qint64 id, QString token) = 0;
    // No thread id moves the message back to the main conversation.
    virtual QCoro::Task<> moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString token) = 0;
    // The title the server kept.
    virtual QCoro::Task<QString> renameVoiceNote(qint64 id, QString title, QString token) = 0;
    virtual QCoro::Task<MessageLocation> location(qint64 id, QString token) = 0;
    virtual QCoro::Task<MessageLocation> locationUnable(qint64 id, qint64 tries, QString token) = 0;
    virtual QCoro::Task<ConversationLimits> settings(qint64 userId, QString token) = 0;
    virtual QCoro::Task<ConversationLimits> setSettings(Json changes, qint64 userId, QString token) = 0;
    // The id up to which the chat was cleared, 0 when the answer has none.
    virtual QCoro::Task<qint64> clearChat(bool deleteToo, std::optional<qint64> group, bool self,
                                          std::optional<qint64> with, QString token) = 0;
    // Asks the friend to agree that the chat be deleted from the server; the request id.
    virtual QCoro::Task<qint64> deleteFromServer(qint64 userId, QString token) = 0;
    virtual QCoro::Task<> answerDeleteRequest(bool deleteToo, qint64 requestId, QString token) = 0;
    virtual QCoro::Task<QList<UserDeviceInfo>> devicesOf(qint64 userId, QString token) = 0;

    // Transcripts of recordings, whole or piece by piece.
    virtual QCoro::Task<> setTranscript(qint64 id, QString text, MessageTarget to, QString token) = 0;
    virtual QCoro::Task<TranscriptState> setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute, QString text,
                                                            MessageTarget to, qint64 unit, qint64 units, QString token) = 0;
    virtual QCoro::Task<TranscriptState> transcriptSoFar(qint64 id, QString token) = 0;
    virtual QCoro::Task<> resetTranscript(qint64 id, QString token) = 0;
};

// The scheduled and delayed sends kept on the service, as the engine follows them (a send that
// waits is made with MessageTransport::sendDelayed).
class ScheduledCalls {
public:
    virtual ~ScheduledCalls() = default;

    virtual QCoro::Task<ScheduledSend> scheduled(qint64 scheduledId, QString token) = 0;
    virtual QCoro::Task<QList<PendingScheduled>> listScheduled(QString token) = 0;
    virtual QCoro::Task<ScheduledSend> editScheduled(QString body, qint64 scheduledId, MessageTarget to, QString token) = 0;
    virtual QCoro::Task<> cancelScheduled(qint64 scheduledId, QString token) = 0;
};

// The group calls the engine makes itself (the group screens call the group service).
class GroupCalls {
public:
    virtual ~GroupCalls() = default;

    virtual QCoro::Task<GroupList> groupList(QString token) = 0;
    virtual QCoro::Task<GroupInfo> groupDetails(qint64 groupId, QString token) = 0;
    virtual QCoro::Task<GroupInfo> createGroup(QString name, QList<Json> members, QString kind,
                                               std::optional<QString> welcome, QString token) = 0;
    virtual QCoro::Task<GroupInfo> acceptInvite(qint64 groupId, QString token) = 0;
    virtual QCoro::Task<> declineInvite(qint64 groupId, QString token) = 0;
    // With the member's own user id, leaves the group.
    virtual QCoro::Task<> removeFromGroup(qint64 groupId, qint64 userId, QString token) = 0;
    virtual QCoro::Task<> deleteGroup(qint64 groupId, QString token) = 0;
    virtual QCoro::Task<> markGroupRead(qint64 groupId, qint64 upTo, QString token) = 0;
    virtual QCoro::Task<GroupMessageInfo> groupMessageInfo(qint64 messageId, QString token) = 0;
    virtual QCoro::Task<HistoryPage> groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit,
                                                  QString token) = 0;
};

}  // namespace velto
