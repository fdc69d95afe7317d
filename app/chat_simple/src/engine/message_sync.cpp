#include "chat_simple/src/engine/message_sync.h"

#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

using namespace std::chrono_literals;

constexpr auto readyWithin = 10s;
constexpr auto pingEvery = 25s;
constexpr qint64 deadAfterSeconds = 60;
constexpr qint64 stableAfterSeconds = 60;
constexpr auto askedWaitWhenMissing = 60s;
constexpr qint64 replacedLimit = 3;
constexpr auto syncedAfterConnected = 700ms;
constexpr auto pollAfterConflict = 2s;
constexpr auto pollAfterFailure = 15s;

std::chrono::milliseconds reconnectWait(qint64 tries) {
    static constexpr std::chrono::seconds waits[] = {5s, 15s, 60s};
    return waits[std::clamp<qint64>(tries, 0, 2)];
}

std::chrono::milliseconds askedWait(std::optional<std::chrono::seconds> asked) {
    return asked ? std::chrono::milliseconds(*asked) : std::chrono::milliseconds(askedWaitWhenMissing);
}

template <typename... Cases>
struct Visitor : Cases... {
    using Cases::operator()...;
};

}  // namespace

MessageSync::MessageSync(MessageTransport& transport, AccountSession& account, SyncState& state, ReceivedPages& pages,
                         ChatEvents& events, const ChatHooks& hooks, const std::optional<std::chrono::milliseconds>& pollEvery,
                         const Prepare& prepare, QObject* owner)
    : transport_(transport),
      account_(account),
      state_(state),
      pages_(pages),
      events_(events),
      hooks_(hooks),
      pollEvery_(pollEvery),
      prepare_(prepare),
      owner_(owner) {}

QCoro::Task<> MessageSync::start() {
    state_.setRunning(true);
    reconnectTries_ = 0;
    replacedCount_ = 0;
    co_await openSocket(true);
}

QCoro::Task<> MessageSync::stop() {
    state_.setRunning(false);
    pollTimer_.cancel();
    closeSocket();
    co_await disconnect();
}

void MessageSync::pushed(Json data) {
    if (!account_.signedIn()) return;
    std::optional<Json> message;
    if (const auto found = data.find("message"); found != data.end() && found->is_object()) message = std::move(*found);
    else message = ChatNotifications::messageOf(data);
    if (!message) return;
    startTask(QStringLiteral("chat push"), [](MessageSync* sync, Json raw) -> QCoro::Task<> {
        // A push for an account that signed out while its bodies were readied is dropped.
        if (sync->prepare_) co_await guarded(sync->account_.scope(), sync->prepare_(raw));
        Json list = Json::array();
        list.push_back(std::move(raw));
        const QList<ServerMessage> messages = sync->pages_.parsed(list);
        if (!messages.isEmpty()) sync->pages_.receive(messages);
    }(this, std::move(*message)));
}

void MessageSync::onSocketWork(std::function<QCoro::Task<>()> work, QString area) {
    // Work still waiting its turn when the engine goes never starts: it would reach through
    // the sync that went with it.
    auto queued = socketWork_.submit<void>(
        [owner = QPointer<const QObject>(owner_), work = std::move(work)]() -> QCoro::Task<> {
            if (!owner) throw OwnerGone{};
            co_await work();
        });
    startTask(area, std::move(queued));
}

QCoro::Task<> MessageSync::openSocket(bool takePlace) {
    reconnectTimer_.cancel();
    if (!state_.running() || !account_.signedIn() || socket_) co_return;
    pollTimer_.cancel();
    // A poll with the service ends first: its page moves the cursor the socket starts from.
    co_await guarded(owner_, polls_.idle());
    if (!state_.running() || socket_) co_return;
    std::unique_ptr<MessageChannel> opened;
    try {
        opened = transport_.openChannel(state_.value(), takePlace, account_.token());
    } catch (...) {
        debugLine(QStringLiteral("chat socket: ") + errorText(std::current_exception()));
    }
    if (!opened) {
        co_await socketDown(std::nullopt, takePlace);
        co_return;
    }
    MessageChannel* channel = opened.get();
    socket_ = std::move(opened);
    // Jobs queued for this socket name it by its number: a later socket may reuse its address.
    const qint64 generation = ++socketGeneration_;
    connectedAt_.reset();
    retryAfter_.reset();
    lastFrameAt_ = Clock::nowUtc();
    auto ready = std::make_shared<Completion<>>();
    socketReady_ = ready;
    QObject::connect(channel, &MessageChannel::opened, owner_, [ready] { ready->complete(); });
    QObject::connect(channel, &MessageChannel::frame, owner_, [this, generation](SharedSocketFrame frame) {
        onSocketWork([this, generation, frame = std::move(frame)] { return onFrame(generation, frame); },
                     QStringLiteral("chat socket frame"));
    });
    QObject::connect(channel, &MessageChannel::failed, owner_, [ready](const QString& why) {
        debugLine(QStringLiteral("chat socket: ") + why);
        ready->fail(std::make_exception_ptr(std::runtime_error(why.toStdString())));
    });
    QObject::connect(channel, &MessageChannel::closed, owner_, [this, ready, generation, takePlace] {
        ready->fail(std::make_exception_ptr(std::runtime_error("the socket closed")));
        onSocketWork([this, generation, takePlace] { return socketDown(generation, takePlace); }, QStringLiteral("chat socket down"));
    });
    auto waiting = attempt([&] { return guarded(account_.scope(), ready->wait(readyWithin)); });
    if (const Attempt<> isReady = co_await waiting; !isReady) {
        debugLine(QStringLiteral("chat socket: ") + errorText(isReady.failure()));
        co_await socketDown(generation, takePlace);
        co_return;
    }
    if (!socketIsCurrent(generation)) co_return;
    pingWhileAlive(generation);
}

void MessageSync::pingWhileAlive(qint64 generation) {
    socketPingTimer_ = Timer::periodic(pingEvery, [this, generation] {
        if (!socketIsCurrent(generation)) return;
        if (Clock::nowUtc() <= lastFrameAt_.plusSeconds(deadAfterSeconds)) {
            socket_->ping();
            return;
        }
        onSocketWork([this, generation] { return socketDown(generation, false); }, QStringLiteral("chat socket down"));
    }, owner_);
}

bool MessageSync::socketIsCurrent(qint64 generation) const { return socket_ && generation == socketGeneration_; }

QCoro::Task<> MessageSync::onFrame(qint64 generation, SharedSocketFrame frame) {
    if (!socketIsCurrent(generation)) co_return;
    lastFrameAt_ = Clock::nowUtc();
    if (std::holds_alternative<SocketFrame::Messages>(frame->kind)) {
        co_await onMessagesFrame(generation, frame);
        co_return;
    }
    std::visit(Visitor{
                   [this](const SocketFrame::Connected& connected) { onConnected(connected.connectionId); },
                   [](const SocketFrame::Messages&) {},
                   [this](const SocketFrame::Probes& list) {
                       if (hooks_.probes) hooks_.probes(list.probes);
                   },
                   [this](const SocketFrame::Replaced& replaced) {
                       ++replacedCount_;
                       if (replaced.tooManyOnline) retryAfter_ = askedWait(replaced.retryAfter);
                   },
                   [this](const SocketFrame::Failure& failure) {
                       if (failure.status == 409) retryAfter_ = askedWait(failure.retryAfter);
                   },
                   [](const SocketFrame::Other&) {},
               },
               frame->kind);
}

void MessageSync::onConnected(const QString& connectionId) {
    if (!connectionId.isEmpty()) connectionId_ = connectionId;
    connectedAt_ = Clock::nowUtc();
    pollTimer_.cancel();
    syncedTimer_ = Timer::singleShot(syncedAfterConnected, [this] {
        if (!pages_.holding()) state_.markSynced();
    }, owner_);
    if (connectError_) {
        connectError_.reset();
        events_.notice();
    }
}

QCoro::Task<> MessageSync::onMessagesFrame(qint64 generation, SharedSocketFrame held) {
    const auto& frame = std::get<SocketFrame::Messages>(held->kind);
    bool prepared = true;
    if (prepare_) {
        auto preparing = attempt([&] { return guarded(account_.scope(), prepare_(frame.messages)); });
        const Attempt<> readied = co_await preparing;
        if (!readied) debugLine(QStringLiteral("locked messages: ") + errorText(readied.failure()));
        prepared = static_cast<bool>(readied);
    }
    // While the bodies were readied the socket may have closed or been replaced.
    if (!socketIsCurrent(generation)) co_return;
    if (!prepared) {
        // Dropped without moving the cursor: the messages come again by poll or socket.
        socket_->abort();
        co_return;
    }
    deliver(pages_.parsed(frame.messages), frame.cursor.value_or(state_.value()));
}

void MessageSync::deliver(QList<ServerMessage> messages, qint64 pageCursor) {
    if (state_.value() == 0) catchingUp_ = true;
    const bool backlog = catchingUp_;
    if (messages.size() < fullPage) catchingUp_ = false;
    pages_.take(std::move(messages), pageCursor, backlog);
}

QCoro::Task<> MessageSync::socketDown(std::optional<qint64> generation, bool takePlace) {
    if (generation && !socketIsCurrent(*generation)) co_return;
    const std::optional<Timestamp> connected = connectedAt_;
    const std::optional<std::chrono::milliseconds> asked = retryAfter_;
    closeSocket();
    if (!state_.running()) co_return;
    if (connected && Clock::nowUtc() >= connected->plusSeconds(stableAfterSeconds)) reconnectTries_ = 0;
    const std::chrono::milliseconds wait = asked ? *asked : reconnectWait(reconnectTries_);
    ++reconnectTries_;
    co_await connectFront(takePlace);
    if (!state_.running()) {
        co_await disconnect();
        co_return;
    }
    if (socket_) co_return;
    schedulePoll(std::chrono::milliseconds(0));
    if (replacedCount_ < replacedLimit) {
        reconnectTimer_ = Timer::singleShot(wait, [this] { startTask(QStringLiteral("chat socket"), openSocket(false)); }, owner_);
    }
}

void MessageSync::closeSocket() {
    reconnectTimer_.cancel();
    socketPingTimer_.cancel();
    std::unique_ptr<MessageChannel> old = std::move(socket_);
    connectedAt_.reset();
    retryAfter_.reset();
    if (auto ready = std::exchange(socketReady_, nullptr)) ready->fail(std::make_exception_ptr(std::runtime_error("the socket was closed")));
    if (!old) return;
    MessageChannel* raw = old.release();
    QObject::disconnect(raw, nullptr, owner_, nullptr);
    raw->close();
    raw->deleteLater();  // its own signals may still be on their way
}

QCoro::Task<> MessageSync::connectFront(bool takePlace) {
    auto connecting = attempt([&] { return guarded(account_.scope(), transport_.connect(takePlace, account_.token())); });
    const Attempt<ServerConnection> connection = co_await connecting;
    if (connection) {
        connectionId_ = connection->connectionId;
        connectError_.reset();
    } else if (const auto refused = connection.failureAs<ApiException>()) {
        connectError_ = refused->message;
    } else {
        connectError_ = errorText(connection.failure());
    }
    events_.notice();
}

QCoro::Task<> MessageSync::disconnect() {
    const auto connection = std::exchange(connectionId_, std::nullopt);
    if (!connection || !account_.signedIn()) co_return;
    // A goodbye the service missed changes nothing here: the connection is forgotten either way.
    auto leaving = attempt([&] { return guarded(account_.scope(), transport_.disconnect(*connection, account_.token())); });
    co_await leaving;
}

void MessageSync::schedulePoll(std::chrono::milliseconds delay) {
    pollTimer_.cancel();
    if (!state_.running() || socket_) return;
    pollTimer_ = Timer::singleShot(delay, [this] { startTask(QStringLiteral("chat poll"), poll()); }, owner_);
}

QCoro::Task<> MessageSync::poll(bool evenWithSocket) {
    if (socket_ && !evenWithSocket) co_return;
    co_await polls_.run();
}

QCoro::Task<> MessageSync::pollBody() {
    // A poll waiting for its time is this one; the pass arms the next at its end.
    pollTimer_.cancel();
    if (!state_.running()) co_return;
    std::chrono::milliseconds next = pollAfterFailure;
    bool conflict = false;
    // A failure while the page is taken counts as the poll's own.
    auto polling = attempt([&]() -> QCoro::Task<> {
        // A page asked for under an account that has signed out since is dropped unread.
        auto asking = guarded(account_.scope(), transport_.poll(state_.value(), connectionId_, account_.token()));
        MessagePage page = co_await asking;
        pages_.noteSealed(page.messages);
        next = page.pollAfter;
        deliver(std::move(page.messages), page.cursor);
        if (const auto& every = pollEvery_; every && *every < next) next = *every;
    });
    const Attempt<> polled = co_await polling;
    if (const auto refused = polled.failureAs<ApiException>(); refused && refused->status == 409) {
        conflict = true;
    } else if (!polled) {
        connectError_ = refused ? refused->message : errorText(polled.failure());
        state_.markSynced();
        events_.notice();
    }
    if (conflict) {
        if (!socket_) co_await connectFront(false);
        next = pollAfterConflict;
    }
    schedulePoll(next);
}

}  // namespace velto
