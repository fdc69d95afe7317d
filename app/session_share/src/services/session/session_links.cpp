/*
 * Moves session frames over one link per seat and owns the servers and the dialer that bring those
 * links about. On the host, guests from the LAN server are handed to host_, and links given to
 * add() are then used by tell(), broadcast() and passOn(). A guest sends everything over its link
 * to the hub seat, and the host forwards what is meant for someone else. Closing follows one
 * pattern: links and servers are moved out of the members before any wait, so the members are
 * already empty while the closing runs.
 */
#include "session_share/src/services/session/session_links.h"

#include "session_share/src/services/session/seating.h"
#include "session_share/src/services/transport/guest_session.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <optional>
#include <utility>

namespace velto {

namespace {

QCoro::Task<std::unique_ptr<PeerLink>> connectOnLan(SessionPayload code, std::chrono::milliseconds timeout) {
    auto connecting = GuestSession::connect(std::move(code), timeout);
    std::unique_ptr<PeerLink> link = co_await connecting;
    co_return link;
}

// Keeps the dialer alive while it dials, whatever becomes of the session meanwhile.
QCoro::Task<std::unique_ptr<PeerLink>> dialKeeping(std::shared_ptr<Dialer> dialer, SessionPayload code) {
    auto dialing = dialer->dialPatiently(std::move(code));
    std::unique_ptr<PeerLink> link = co_await dialing;
    co_return link;
}

QCoro::Task<std::unique_ptr<RelayHostSession>> registerOnRelay(QString token) {
    auto registering = RelayHostSession::start(std::move(token));
    std::unique_ptr<RelayHostSession> session = co_await registering;
    co_return session;
}

}  // namespace

// relay_ reads setup_.relayHost, not the moved-from parameter, which works because setup_ is
// declared before relay_ and so is initialised first.
SessionLinks::SessionLinks(QObject* owner, SessionLinksHost& host, Setup setup)
    : owner_(owner),
      host_(host),
      setup_(std::move(setup)),
      pinger_(*this, owner),
      relay_(host, setup_.relayHost ? setup_.relayHost : RelayHosting::Register(registerOnRelay)) {
    // Filled in before the dialer is built, since the dialer gets its own copy of this function.
    if (!setup_.lanConnect) setup_.lanConnect = connectOnLan;
    // The dialer may outlive the session: it reaches back only while the owner stands.
    QPointer<QObject> alive(owner);
    // The callbacks read the members when called, so a token set later through setOwnRelayToken()
    // is seen. Once the owner is gone they answer with an empty token and report the session
    // closed.
    dialer_ = std::make_shared<Dialer>(Dialer::Setup{
        .lanAddress = setup_.lanAddress,
        .lanConnect = setup_.lanConnect,
        .relay = setup_.relay,
        .ownRelayToken = [alive, this] { return alive ? ownRelayToken_ : QString(); },
        .showStep = [alive, this](const QString& detail) { if (alive) host_.showStep(detail); },
        .notice = [alive, this](const QString& text) { if (alive) host_.notice(text); },
        .isClosed = [alive, this] { return !alive || host_.isClosed(); },
    });
}

QCoro::Task<SessionPayload> SessionLinks::openLan(QString countryCode, QString name, QString address,
                                                  QHostAddress bind) {
    // Guarded by the owner because the next line writes a member, which must not happen after the
    // session is gone.
    auto opening = guarded(owner_, HostSession::start(countryCode, name, address, bind));
    lanHost_ = co_await opening;
    co_return lanHost_->payload();
}

QCoro::Task<> SessionLinks::startRelay(std::shared_ptr<Completion<>> contactsLoaded) {
    return relay_.start(std::move(contactsLoaded));
}

void SessionLinks::listenForGuests() {
    if (!lanHost_) return;
    // One signal may stand for several guests, hence the loop. lanHost_ is tested on each pass, so
    // the loop ends if leave() takes the server away meanwhile. The same loop at the end collects
    // guests that arrived before the signal was connected.
    QObject::connect(lanHost_.get(), &HostSession::guestArrived, owner_, [this] {
        while (lanHost_ && lanHost_->hasGuest()) host_.acceptGuest(lanHost_->takeGuest());
    });
    QObject::connect(lanHost_.get(), &HostSession::guestFailed, owner_,
                     [this](std::exception_ptr error) { host_.guestFailed(error); });
    while (lanHost_ && lanHost_->hasGuest()) host_.acceptGuest(lanHost_->takeGuest());
}

QCoro::Task<> SessionLinks::closeLateServers() {
    // Both servers are moved into locals before the first wait, and no member is touched after it.
    std::unique_ptr<HostSession> lan = std::move(lanHost_);
    std::unique_ptr<RelayHostSession> relay = relay_.takeSession();
    if (lan) {
        auto closing = lan->dispose();
        co_await closing;
    }
    if (relay) {
        auto closing = relay->dispose();
        co_await closing;
    }
}

void SessionLinks::reconnectRelay() {
    // A device with neither server is not hosting, so there is nothing to reach. A LAN server
    // alone is enough to go on, even when no relay session is held.
    if (!lanHost_ && !relay_.hasSession()) return;
    relay_.reconnect();
}

QCoro::Task<std::unique_ptr<PeerLink>> SessionLinks::dial(SessionPayload code) {
    return dialKeeping(dialer_, std::move(code));
}

void SessionLinks::drop(const QString& seat) {
    pinger_.forget(seat);
    // take() removes the link from the map before it starts closing, so nothing more is sent on
    // it; an unknown seat gives null and is skipped.
    if (auto link = links_.take(seat)) startTask(QStringLiteral("session"), link->close());
}

void SessionLinks::tell(const QString& seat, const SessionFrame& frame) {
    // On a guest, a frame for another seat still travels on the hub link; its own `to` field tells
    // the host where to pass it. A seat without a link drops the frame silently.
    const QString target = host_.isHub() ? seat : Seating::hubSeat;
    if (auto link = links_.value(target)) link->sendEncoded(frame.encodeUtf8());
}

void SessionLinks::broadcast(const SessionFrame& frame, const QString& except) {
    // Each link seals with keys of its own, but the frame's text is the same for all.
    std::optional<QByteArray> text;
    for (auto it = links_.cbegin(); it != links_.cend(); ++it) {
        if (it.key() == except) continue;
        // Encoded at the first link that needs it, so a broadcast with no receivers costs no
        // encoding.
        if (!text) text = frame.encodeUtf8();
        it.value()->sendEncoded(*text);
    }
}

bool SessionLinks::passOn(const SessionFrame& frame, const QString& sender) {
    using F = SessionFrame;
    // What is addressed to another guest goes to it alone, stamped with its sender's seat.
    auto addressed = [&](auto record) {
        // False means the frame is the host's to handle. Otherwise the copy gets the sender's real
        // seat, whatever `from` said, and true is returned even if the target has no link.
        if (record.to.isEmpty() || record.to == Seating::hubSeat) return false;
        record.from = sender;
        tell(record.to, record);
        return true;
    };
    // Frame types without a case of their own fall to the generic last one and are not forwarded,
    // so a new type addressed to guests needs its own line here.
    return std::visit(
        FrameCases{
            [&](F::Message poke) {
                if (addressed(poke)) return true;
                // A poke to everyone reaches the other guests and the host.
                if (poke.to.isEmpty()) {
                    poke.from = sender;
                    broadcast(poke, sender);
                }
                // Also reached by a poke to the hub seat, which is not broadcast. In both cases
                // the host goes on to handle the poke itself.
                return false;
            },
            [&](const F::FriendRequest& f) { return addressed(f); },
            [&](const F::FriendReply& f) { return addressed(f); },
            [&](const F::FriendOffer& f) { return addressed(f); },
            [&](const F::MessageQueued& f) { return addressed(f); },
            [&](const F::MessageDrop& f) { return addressed(f); },
            [&](const F::SharedContact& f) { return addressed(f); },
            [](const auto&) { return false; },
        },
        frame.kind);
}

void SessionLinks::reset() {
    pinger_.clear();
    // The map is emptied before any close starts, so holds() no longer matches these links. The
    // LAN server is not touched here, unlike in leave().
    auto links = std::exchange(links_, {});
    for (const auto& link : links) startTask(QStringLiteral("session"), link->close());
    relay_.reset();
    retiredTokens_.clear();
}

QCoro::Task<> SessionLinks::leave() {
    pinger_.stop();
    // Everything is taken first, so a session deleted while this runs is not touched again.
    auto links = std::exchange(links_, {});
    // Moving the servers out also makes a second call harmless: it finds no links and no servers
    // and has nothing to wait for.
    std::unique_ptr<HostSession> lan = std::move(lanHost_);
    std::unique_ptr<RelayHostSession> relay = relay_.takeSession();
    // Disconnected before the first wait, so a guest arriving while the links close is not handed
    // to a session that is ending.
    if (lan) QObject::disconnect(lan.get(), nullptr, owner_, nullptr);
    for (const auto& link : links) {
        // The bye must go out before close(), while the link can still carry it.
        link->send(WireMessage::bye());
        auto closing = link->close();
        co_await closing;
    }
    if (lan) {
        auto closing = lan->dispose();
        co_await closing;
    }
    if (relay) {
        auto closing = relay->dispose();
        co_await closing;
    }
}

}  // namespace velto
