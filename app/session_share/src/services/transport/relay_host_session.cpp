/*
 * Turns the relay's single stream of frames into one link per guest. The polling task hands
 * batches to onFrames, which opens, feeds or ends a link by the frame's peer id, and what a guest
 * link sends goes back through its session onto the same channel. The session owns a link only
 * until takeGuest hands it over; apart from that, session and links know each other through
 * QPointers, so either may go first. Leaving, losing the registration and destruction all go
 * through shutDown, which may run more than once.
 */
#include "session_share/src/services/transport/relay_host_session.h"

#include "api_client/src/service_address.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/transport/web_socket_peer_link.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

QCoro::Task<std::unique_ptr<RelayHostSession>> RelayHostSession::start(QString token) {
    std::shared_ptr<RelayChannel> channel;
    try {
        auto opening = RelayChannel::open(true, token, RelayChannel::hostTimeout);
        channel = co_await opening;
    } catch (...) {
        throw PairingException(QStringLiteral("Could not reach ") + serviceHostName(serviceBaseUrl()) +
                                   QStringLiteral(" to host this session over the internet."),
                               std::current_exception());
    }
    std::unique_ptr<RelayHostSession> session(new RelayHostSession(std::move(channel)));
    co_return session;
}

RelayHostSession::RelayHostSession(std::shared_ptr<RelayChannel> channel) : channel_(std::move(channel)) {
    startTask(QStringLiteral("relay poll"),
              channel_->poll(guardedCallback(this, [this](std::optional<int> code) { closedBy(code); }),
                             guardedCallback(this, [this](const std::vector<Json>& frames) { onFrames(frames); })));
}

RelayHostSession::~RelayHostSession() {
    // Links already taken are ended by shutDown. Those still in arrived_ are destroyed after this
    // body and call forget on the way; that works because links_ is declared before arrived_ and
    // so outlives it.
    if (channel_->isOpen()) startTask(QStringLiteral("relay leave"), channel_->leave());
    shutDown();
}

std::unique_ptr<PeerLink> RelayHostSession::takeGuest() {
    if (arrived_.empty()) return nullptr;
    // Only ownership moves: the entry in links_ stays, so frames go on reaching the link after it
    // is taken.
    std::unique_ptr<PeerLink> link = std::move(arrived_.front());
    arrived_.pop_front();
    return link;
}

void RelayHostSession::onFrames(const std::vector<Json>& frames) {
    QPointer<RelayHostSession> self(this);
    for (const Json& frame : frames) {
        // A listener of the last frame's signals may have closed or destroyed the session; the
        // rest of the batch is then dropped.
        if (!self || !open_) return;
        const Json* peerValue = json::member(frame, "peer");
        if (!peerValue || !peerValue->is_string()) continue;
        const QString peer = json::text(frame, "peer");
        if (peer.isEmpty()) continue;
        const QString event = json::text(frame, "event");
        if (event == QStringLiteral("open")) {
            // Anyone may open links through the relay: those still short of a hello are bounded.
            beforeHello_.removeIf([](const QPointer<RelayGuestLink>& link) { return !link || !link->isOpen(); });
            // With 32 links waiting, the next open makes no link, so later frames under that new
            // id find no entry and are dropped as well.
            if (beforeHello_.size() >= maxBeforeHello) {
                debugLine(QStringLiteral("relay: too many guests before their hello, ") + peer + QStringLiteral(" ignored"));
                continue;
            }
            // A second open of the same id replaces the first in the map; the first stays open
            // until its taker closes it.
            auto* link = new RelayGuestLink(peer, this);
            links_.insert(peer, link);
            beforeHello_.append(link);
            arrived_.emplace_back(link);
            emit guestArrived();
        } else if (event == QStringLiteral("close")) {
            // Out of the map before it ends, so later frames under this id find nothing. The
            // object itself stays with its owner.
            if (QPointer<RelayGuestLink> link = links_.take(peer)) link->end();
        } else if (const Json* data = json::member(frame, "data"); data && data->is_string()) {
            QPointer<RelayGuestLink> link = links_.value(peer);
            if (!link || link->incomingClosed()) continue;
            const std::string& text = data->get_ref<const std::string&>();
            // A message larger than the transport carries is what a tampered link would send.
            if (qint64(text.size()) > WebSocketPeerLink::maxIncomingMessage) {
                // The size counts UTF-8 bytes: 8,388,608 still pass, one more ends this guest's
                // link and leaves the other guests alone.
                links_.remove(peer);
                link->end(std::make_exception_ptr(PairingException(WebSocketPeerLink::oversizeSentence)));
                continue;
            }
            if (std::optional<WireMessage> message = WireMessage::tryParse(QString::fromStdString(text))) {
                // A guest's first sealed frame is its hello.
                if (message->type == WireType::sealed) beforeHello_.removeAll(link);
                link->addFrame(std::move(*message));
            }
        }
    }
}

void RelayHostSession::sendTo(const QString& peer, const QString& text) {
    if (open_) channel_->send(Json{{"peer", peer.toStdString()}, {"data", text.toStdString()}});
}

void RelayHostSession::forget(const QString& peer, const RelayGuestLink* link) {
    // When a second open has replaced a link under the same id, the first link's end must not
    // remove the second's entry.
    if (links_.value(peer) == link) links_.remove(peer);
}

void RelayHostSession::closedBy(std::optional<int> closeCode) {
    // Read before shutDown clears it, so a registration that dispose has already ended reports no
    // loss.
    const bool wasOpen = open_;
    shutDown();
    startTask(QStringLiteral("relay leave"), channel_->leave());
    if (wasOpen) emit lost(closeCode);
}

void RelayHostSession::shutDown() {
    open_ = false;
    // The map is emptied first: a link that closes or dies during the loop calls forget on an
    // empty map, and a second shutDown has nothing to end.
    const auto links = std::exchange(links_, {});
    for (const QPointer<RelayGuestLink>& link : links)
        if (link) link->end();
}

QCoro::Task<> RelayHostSession::dispose() {
    if (!open_) co_return;
    // Cleared before the wait, so that meanwhile sendTo sends nothing and closedBy does not emit
    // lost.
    open_ = false;
    auto channel = channel_;
    auto leaving = guarded(this, channel->leave());
    co_await leaving;
    shutDown();
}

RelayGuestLink::RelayGuestLink(QString peer, RelayHostSession* session) : peer_(std::move(peer)), session_(session) {}

RelayGuestLink::~RelayGuestLink() {
    if (session_) session_->forget(peer_, this);
}

void RelayGuestLink::sendText(const QString& text) {
    if (isOpen()) session_->sendTo(peer_, text);
}

void RelayGuestLink::end(std::exception_ptr error) {
    open_ = false;
    // A listener of the error may delete this link, and then there is nothing left to end.
    QPointer<RelayGuestLink> self(this);
    if (error) addError(error);
    if (self) endIncoming();
}

QCoro::Task<> RelayGuestLink::close() {
    if (!open_) co_return;
    open_ = false;
    if (session_) session_->forget(peer_, this);
    endIncoming();
}

}  // namespace velto
