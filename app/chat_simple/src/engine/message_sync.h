#pragma once
// Keeps the chat engine up to date with the service: the background socket /ws/background while
// it can be open, polling while it cannot, reconnecting on a schedule, and the cursor up to which
// messages were taken (sync_state.h). Every page of messages goes to the line receiver, which
// moves the cursor as far as the page took it.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/sync_state.h"
#include "chat_simple/src/server/message_transport.h"
#include "chat_simple/src/server/server_message.h"
#include "platform/src/json.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QObject>
#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

// What the sync hands its messages to; the line receiver takes them.
class ReceivedPages {
public:
    // The messages of a frame or a push as the reader gives them, noting which came sealed.
    virtual QList<ServerMessage> parsed(const Json& messages) = 0;
    // Notes which messages of a polled page came sealed; the poll read them already.
    virtual void noteSealed(const QList<ServerMessage>& messages) = 0;
    // Takes a page into the chats and moves the cursor. `backlog`: the page belongs to the
    // first catch-up from an empty cursor.
    virtual void take(QList<ServerMessage> messages, qint64 pageCursor, bool backlog) = 0;
    // Takes pushed messages; the cursor stays. The ids of the messages that could not be applied.
    virtual std::vector<qint64> receive(const QList<ServerMessage>& messages) = 0;
    // Whether the engine holds its notices for a backlog: the catch-up lasts as long.
    virtual bool holding() const = 0;

protected:
    ~ReceivedPages() = default;
};

class MessageSync {
public:
    // A page at least this long has more behind it.
    static constexpr qsizetype fullPage = 100;

    // What readies the sealed bodies of messages that came by socket or push; throws while a
    // sender is not yet proved. Empty: the bodies need nothing. The messages are read before it
    // returns, so they are lent rather than copied: they may hold megabytes.
    using Prepare = std::function<QCoro::Task<>(const Json& messages)>;

    // Every page goes to `pages`; the probes of "probes" frames to the call engine's hook;
    // `pollEvery` (polls at least this often while set) and `prepare` are the engine's own.
    // Timers, socket signals and awaited answers stop with `owner`.
    MessageSync(MessageTransport& transport, AccountSession& account, SyncState& state, ReceivedPages& pages,
                ChatEvents& events, const ChatHooks& hooks, const std::optional<std::chrono::milliseconds>& pollEvery,
                const Prepare& prepare, QObject* owner);

    bool running() const { return state_.running(); }
    qint64 cursor() const { return state_.value(); }
    // Whether change notices are held while full pages of a backlog come.
    bool holding() const { return pages_.holding(); }
    const std::optional<QString>& connectError() const { return connectError_; }
    bool socketOpen() const { return socket_ != nullptr; }

    // Opens the socket (taking the place of another device's), polling meanwhile when it cannot.
    QCoro::Task<> start();
    // Stops the socket and the polls and lets the service know this app is gone.
    QCoro::Task<> stop();
    // Closes the socket at once and says nothing: the engine's destructor, before its members go.
    void close() { closeSocket(); }
    // One poll now while the socket is down, or even while it is up when the member asked to
    // refresh (a lost frame is read then); a call during a poll asks for one more after it.
    QCoro::Task<> poll(bool evenWithSocket = false);
    // The message a push carried, taken outside the cursor. The push is taken over: a friend's
    // message may be megabytes, and it is moved on rather than copied.
    void pushed(Json data);

private:
    QCoro::Task<> openSocket(bool takePlace);
    bool socketIsCurrent(qint64 generation) const;
    // Pings the socket of this generation while frames keep coming; a silent one is taken down.
    void pingWhileAlive(qint64 generation);
    QCoro::Task<> onFrame(qint64 generation, SharedSocketFrame frame);
    void onConnected(const QString& connectionId);
    // `held` is a "messages" frame.
    QCoro::Task<> onMessagesFrame(qint64 generation, SharedSocketFrame held);
    // `generation` names the socket that went down; none: no socket was opened.
    QCoro::Task<> socketDown(std::optional<qint64> generation, bool takePlace);
    void closeSocket();
    QCoro::Task<> connectFront(bool takePlace);
    QCoro::Task<> disconnect();
    void schedulePoll(std::chrono::milliseconds delay);
    QCoro::Task<> pollBody();
    void onSocketWork(std::function<QCoro::Task<>()> work, QString area);
    void deliver(QList<ServerMessage> messages, qint64 pageCursor);

    MessageTransport& transport_;
    AccountSession& account_;
    SyncState& state_;
    ReceivedPages& pages_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    const std::optional<std::chrono::milliseconds>& pollEvery_;
    const Prepare& prepare_;
    QObject* owner_;
    // Set from an empty cursor until the first page that is not full.
    bool catchingUp_ = false;
    std::optional<QString> connectionId_;
    std::optional<QString> connectError_;
    std::unique_ptr<MessageChannel> socket_;
    qint64 socketGeneration_ = 0;
    std::shared_ptr<Completion<>> socketReady_;
    std::optional<Timestamp> connectedAt_;
    Timestamp lastFrameAt_;
    qint64 reconnectTries_ = 0;
    qint64 replacedCount_ = 0;
    std::optional<std::chrono::milliseconds> retryAfter_;
    Timer pollTimer_;
    Timer socketPingTimer_;
    Timer reconnectTimer_;
    Timer syncedTimer_;
    // Frames and socket ends of every socket, one at a time in the order they came.
    SerialQueue socketWork_;
    // A poll asked for while one is with the service runs once more after it.
    CoalescedRun polls_{[this] { return pollBody(); }};
};

}  // namespace velto
