// The message socket /ws/background and, while it is down, polling: both hand their pages
// of messages to take().
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"


namespace velto {

namespace {

using namespace std::chrono_literals;

constexpr auto readyWithin = 10s;
constexpr auto pingEvery = 25s;
// Any frame counts as life, since onFrame() renews lastFrameAt_. The check runs on the ping ticks:
// with a last frame at 0 s, the ticks at 25 s and 50 s still ping, and the one at 75 s takes the
// socket down.
constexpr qint64 deadAfterSeconds = 60;
constexpr qint64 stableAfterSeconds = 60;
constexpr auto askedWaitWhenMissing = 60s;
constexpr qint64 replacedLimit = 3;
constexpr auto syncedAfterConnected = 700ms;
constexpr auto pollAfterConflict = 2s;
constexpr auto pollAfterFailure = 15s;

// The wait grows with tries in a row: 0 gives 5 s, 1 gives 15 s, 2 or more give 60 s. The clamp
// keeps a higher count inside the array.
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

// Frames, closings and dead-socket findings are queued on socketWork_, so a job may run well after
// the signal that caused it. That is why each job carries its socket's number and checks it again
// when it starts.
void VeltoChat::onSocketWork(std::function<QCoro::Task<>()> work, QString area) {
    auto queued = socketWork_.submit<void>(std::move(work));
    startTask(area, std::move(queued));
}

// Opens the socket only while syncing, signed in and without one. Failure to open or to become
// ready ends in socketDown(), which falls back to polling and plans the next try.
QCoro::Task<> VeltoChat::openSocket(bool takePlace) {
    reconnectTimer_.cancel();
    if (!syncing_ || !signedIn() || socket_) co_return;
    pollTimer_.cancel();
    // A poll already under way is joined, not cut off, so its page has been taken before cursor_
    // is handed to openChannel(). Its failure doesn't matter here; pollBody() deals with that
    // itself.
    if (pollRun_.isRunning()) {
        try {
            co_await pollRun_.run([this] { return pollBody(); });
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
        }
    }
    // Syncing may have stopped, or another call may have opened a socket, while the poll was
    // awaited.
    if (!syncing_ || socket_) co_return;
    std::unique_ptr<MessageChannel> opened;
    try {
        opened = transport_->openChannel(cursor_, takePlace, token());
    } catch (...) {
        debugLine(QStringLiteral("chat socket: ") + errorText(std::current_exception()));
    }
    if (!opened) {
        // No socket was stored, so there is no number to check: std::nullopt makes socketDown() go
        // ahead regardless.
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
    // Kept as a member too, so that closeSocket() can end the wait below at once instead of
    // leaving it to run out after readyWithin.
    socketReady_ = ready;
    connect(channel, &MessageChannel::opened, this, [ready] { ready->complete(); });
    connect(channel, &MessageChannel::frame, this, [this, generation](const SocketFrame& frame) {
        onSocketWork([this, generation, frame] { return onFrame(generation, frame); }, QStringLiteral("chat socket frame"));
    });
    connect(channel, &MessageChannel::failed, this, [ready](const QString& why) {
        debugLine(QStringLiteral("chat socket: ") + why);
        ready->fail(std::make_exception_ptr(std::runtime_error(why.toStdString())));
    });
    // A closing before the socket is ready reaches socketDown() twice, from this job and from the
    // failed wait below. Both carry the same number, and the first to run empties socket_, so the
    // second returns at its check.
    connect(channel, &MessageChannel::closed, this, [this, ready, generation, takePlace] {
        ready->fail(std::make_exception_ptr(std::runtime_error("the socket closed")));
        onSocketWork([this, generation, takePlace] { return socketDown(generation, takePlace); }, QStringLiteral("chat socket down"));
    });
    bool isReady = false;
    try {
        auto waiting = ready->wait(readyWithin);
        co_await waiting;
        isReady = true;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("chat socket: ") + errorText(std::current_exception()));
    }
    if (!isReady) {
        co_await socketDown(generation, takePlace);
        co_return;
    }
    // The socket may have become ready and then been closed or replaced before this coroutine went
    // on.
    if (!socketIsCurrent(generation)) co_return;
    socketPingTimer_ = Timer::periodic(pingEvery, [this, generation] {
        if (!socketIsCurrent(generation)) return;
        if (Clock::nowUtc() <= lastFrameAt_.plusSeconds(deadAfterSeconds)) {
            socket_->ping();
            return;
        }
        onSocketWork([this, generation] { return socketDown(generation, false); }, QStringLiteral("chat socket down"));
    }, this);
}

// Both halves are needed: closeSocket() empties socket_ without raising the number, so the number
// alone would still match after a close.
bool VeltoChat::socketIsCurrent(qint64 generation) const { return socket_ && generation == socketGeneration_; }

QCoro::Task<> VeltoChat::onFrame(qint64 generation, SocketFrame frame) {
    if (!socketIsCurrent(generation)) co_return;
    lastFrameAt_ = Clock::nowUtc();
    // Messages are handled ahead of the visit because they must be awaited, which the plain
    // lambdas below can't do. Their empty case is there since std::visit needs a handler for every
    // alternative.
    if (auto* messages = std::get_if<SocketFrame::Messages>(&frame.kind)) {
        co_await onMessagesFrame(generation, std::move(*messages));
        co_return;
    }
    std::visit(Visitor{
                   [this](const SocketFrame::Connected& connected) { onConnected(connected.connectionId); },
                   [](const SocketFrame::Messages&) {},
                   [](const SocketFrame::Probes& list) {
                       if (hooks.probes) hooks.probes(list.probes);
                   },
                   [this](const SocketFrame::Replaced& replaced) {
                       ++replacedCount_;
                       // Only noted here: socketDown() uses it as the wait before the next socket,
                       // in place of the growing one.
                       if (replaced.tooManyOnline) retryAfter_ = askedWait(replaced.retryAfter);
                   },
                   [this](const SocketFrame::Failure& failure) {
                       if (failure.status == 409) retryAfter_ = askedWait(failure.retryAfter);
                   },
                   [](const SocketFrame::Other&) {},
               },
               frame.kind);
}

// An empty id leaves the earlier one standing, as polls and the sign-off in socketDown() still use
// it.
void VeltoChat::onConnected(const QString& connectionId) {
    if (!connectionId.isEmpty()) connectionId_ = connectionId;
    connectedAt_ = Clock::nowUtc();
    // openSocket() cancelled this timer as well, but a poll it waited for may have armed it again
    // on finishing, as socket_ was still empty then.
    pollTimer_.cancel();
    syncedTimer_ = Timer::singleShot(syncedAfterConnected, [this] {
        if (!holding_) markSynced();
    }, this);
    if (connectError_) {
        connectError_.reset();
        notifyListeners();
    }
}

QCoro::Task<> VeltoChat::onMessagesFrame(qint64 generation, SocketFrame::Messages frame) {
    bool prepared = false;
    try {
        if (setup_.prepare) {
            auto preparing = guarded(accountScope_.get(), setup_.prepare(frame.messages));
            co_await preparing;
        }
        prepared = true;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("locked messages: ") + errorText(std::current_exception()));
    }
    // While the bodies were readied the socket may have closed or been replaced.
    if (!socketIsCurrent(generation)) co_return;
    if (!prepared) {
        // Dropped without moving the cursor: the messages come again by poll or socket.
        socket_->abort();
        co_return;
    }
    // A frame without a cursor passes on the present position, so the page can't move it.
    const qint64 pageCursor = frame.cursor.value_or(cursor_);
    co_await take(parsed(frame.messages), pageCursor);
}

// Ends the given socket, then registers with connectFront() so that polling has a connection id,
// polls at once and sets the timer for the next socket. A number that is no longer current means
// another call has already done this.
QCoro::Task<> VeltoChat::socketDown(std::optional<qint64> generation, bool takePlace) {
    if (generation && !socketIsCurrent(*generation)) co_return;
    // Both are copied first because closeSocket() resets them.
    const std::optional<Timestamp> connected = connectedAt_;
    const std::optional<std::chrono::milliseconds> asked = retryAfter_;
    closeSocket();
    if (!syncing_) co_return;
    // Only a connection that stood for 60 s starts the waits afresh. After one of 90 s the next
    // wait is 5 s; if that next socket drops after 10 s, the count stays at 1 and the wait is 15
    // s.
    if (connected && Clock::nowUtc() >= connected->plusSeconds(stableAfterSeconds)) reconnectTries_ = 0;
    const std::chrono::milliseconds wait = asked ? *asked : reconnectWait(reconnectTries_);
    ++reconnectTries_;
    co_await connectFront(takePlace);
    // Syncing may have been stopped during connectFront(). The connection is then signed off
    // again, and the exchange empties connectionId_ so that the same id isn't given back twice.
    if (!syncing_) {
        if (const auto connection = std::exchange(connectionId_, std::nullopt); connection && signedIn()) {
            try {
                co_await transport_->disconnect(*connection, token());
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
            }
        }
        co_return;
    }
    if (socket_) co_return;
    schedulePoll(std::chrono::milliseconds(0));
    // After replacedLimit replacements no further socket is planned from here, and the polls carry
    // on alone. This keeps two places from taking the connection from each other without end.
    if (replacedCount_ < replacedLimit) {
        reconnectTimer_ = Timer::singleShot(wait, [this] { startTask(QStringLiteral("chat socket"), openSocket(false)); }, this);
    }
}

void VeltoChat::closeSocket() {
    reconnectTimer_.cancel();
    socketPingTimer_.cancel();
    std::unique_ptr<MessageChannel> old = std::move(socket_);
    connectedAt_.reset();
    retryAfter_.reset();
    if (auto ready = std::exchange(socketReady_, nullptr)) ready->fail(std::make_exception_ptr(std::runtime_error("the socket was closed")));
    if (!old) return;
    MessageChannel* raw = old.release();
    // Disconnected before close(), so that a deliberate close doesn't come back as a closed signal
    // and queue another socketDown().
    QObject::disconnect(raw, nullptr, this, nullptr);
    raw->close();
    raw->deleteLater();  // its own signals may still be on their way
}

// Failures don't reach the caller, apart from OwnerGone: they are kept in connectError_ for the
// listeners, and connectionId_ keeps its former value.
QCoro::Task<> VeltoChat::connectFront(bool takePlace) {
    try {
        const ServerConnection connection = co_await transport_->connect(takePlace, token());
        connectionId_ = connection.connectionId;
        connectError_.reset();
    } catch (const ApiException& error) {
        connectError_ = error.message;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        connectError_ = errorText(std::current_exception());
    }
    notifyListeners();
}

// There is one poll timer at most, as a new delay replaces the old. With a socket up nothing is
// armed, so callers needn't check for one.
void VeltoChat::schedulePoll(std::chrono::milliseconds delay) {
    pollTimer_.cancel();
    if (!syncing_ || socket_) return;
    pollTimer_ = Timer::singleShot(delay, [this] { startTask(QStringLiteral("chat poll"), pollOnce()); }, this);
}

QCoro::Task<> VeltoChat::pollOnce() {
    if (socket_) co_return;
    // A poll asked for while one is with the service shares its answer.
    co_await pollRun_.run([this] { return pollBody(); });
}

// Meant to be run through pollRun_, which lets pollOnce() and openSocket() share one request. Each
// run that gets past the syncing check plans its successor at the end, unless OwnerGone ends it.
QCoro::Task<> VeltoChat::pollBody() {
    if (!syncing_) co_return;
    std::chrono::milliseconds next = pollAfterFailure;
    bool conflict = false;
    try {
        // A page asked for under an account that has signed out since is dropped unread.
        auto polling = guarded(accountScope_.get(), transport_->poll(cursor_, connectionId_, token()));
        MessagePage page = co_await polling;
        noteSealed(page.messages);
        next = page.pollAfter;
        co_await take(std::move(page.messages), page.cursor);
        // pollEvery can only shorten the service's wait: with 30 s from the page and 10 s here the
        // next poll comes after 10 s, while 60 s here would leave it at 30 s.
        if (pollEvery && *pollEvery < next) next = *pollEvery;
    } catch (const OwnerGone&) {
        throw;
    } catch (const ApiException& error) {
        if (error.status == 409) {
            // Only noted, because C++ doesn't allow co_await inside a catch block. The new
            // registration follows below, and the conflict itself isn't shown as an error.
            conflict = true;
        } else {
            connectError_ = error.message;
            markSynced();
            notifyListeners();
        }
    } catch (...) {
        connectError_ = errorText(std::current_exception());
        markSynced();
        notifyListeners();
    }
    if (conflict) {
        if (!socket_) co_await connectFront(false);
        next = pollAfterConflict;
    }
    schedulePoll(next);
}

}  // namespace velto
