#pragma once
// The narrow part of the chat service that the chat sync and the line sender stand on: the
// poll, this app's connection, the background socket and the text sends. The message
// service is the real one; engine tests put a fake in its place and run on the virtual clock.
#include "chat_simple/src/server/message_pages.h"
#include "chat_simple/src/server/message_target.h"
#include "chat_simple/src/server/sent_records.h"
#include "chat_simple/src/server/socket_frame.h"

#include <QObject>
#include <QString>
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

// One opening background socket. It says `opened` once it is up, then hands on each frame;
// `failed` and `closed` end it. Closing it from this side says nothing more.
class MessageChannel : public QObject {
    Q_OBJECT
public:
    virtual void ping() = 0;
    // Cuts the socket off; `closed` follows.
    virtual void abort() = 0;
    // A normal close from this side.
    virtual void close() = 0;

signals:
    void opened();
    void frame(const velto::SocketFrame& frame);
    void failed(const QString& why);
    void closed();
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

}  // namespace velto
