#include "session_share/src/services/session/session_controller.h"

#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/session/stream_queue.h"
#include "session_share/src/services/transport/guest_session.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <utility>

namespace velto {

namespace {

const QString sessionEnded = QStringLiteral("Session ended");

QCoro::Task<std::unique_ptr<PeerLink>> connectOnLan(SessionPayload code, std::chrono::milliseconds timeout) {
    auto connecting = GuestSession::connect(std::move(code), timeout);
    std::unique_ptr<PeerLink> link = co_await connecting;
    co_return link;
}

// Keeps the dialer alive while it dials, whatever becomes of the controller meanwhile.
QCoro::Task<std::unique_ptr<PeerLink>> dialKeeping(std::shared_ptr<Dialer> dialer, SessionPayload code) {
    auto dialing = dialer->dialPatiently(std::move(code));
    std::unique_ptr<PeerLink> link = co_await dialing;
    co_return link;
}

QString byeReason(const WireMessage& frame) {
    auto it = frame.body.find("reason");
    if (it == frame.body.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

SessionController::SessionController(SessionControllerSetup setup, QObject* parent)
    : Listenable(parent),
      setup_(std::move(setup)),
      pinger_({.seats = [this] { return links_.keys(); },
               .ping = [this](const QString& seat) { sendTo(seat, WireMessage::ping()); },
               .silent =
                   [this](const QString& seat) {
                       if (role_ == SessionRole::hub)
                           dropSilentParticipant(seat);
                       else
                           hostWentQuiet();
                   },
               .isClosed = [this] { return closed_; },
               .context = this}) {
    if (!setup_.lanConnect) setup_.lanConnect = connectOnLan;
    if (!setup_.lanAddress) setup_.lanAddress = [] { return LocalNetwork::currentAddress(); };
    QPointer<SessionController> self(this);
    dialer_ = std::make_shared<Dialer>(Dialer::Setup{
        .lanAddress = setup_.lanAddress,
        .lanConnect = setup_.lanConnect,
        .relay = setup_.relay,
        .ownRelayToken = [self] { return self ? self->ownRelayToken_ : QString(); },
        .showStep = [self](const QString& detail) { if (self) self->set(SessionPhase::connecting, detail); },
        .notice = [self](const QString& text) { if (self) self->notice(text); },
        .isClosed = [self] { return !self || self->closed_; },
    });
}

SessionController::~SessionController() {
    if (!closed_) dispose();
}

void SessionController::set(SessionPhase phase, std::optional<QString> detail) {
    if (closed_) return;
    phase_ = phase;
    detail_ = std::move(detail);
    if (phase != SessionPhase::failed) errorText_.clear();
    emit changed();
}

void SessionController::fail(const QString& text) {
    if (closed_) return;
    errorText_ = text;
    phase_ = SessionPhase::failed;
    emit changed();
}

QString SessionController::describe(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const PairingException& pairing) {
        return pairing.sentence();
    } catch (const TimeoutException&) {
        return timeoutSentence;
    } catch (const std::exception& other) {
        return setup_.sentenceFor ? setup_.sentenceFor(error) : QString::fromUtf8(other.what());
    } catch (...) {
        return setup_.sentenceFor ? setup_.sentenceFor(error) : QStringLiteral("Something went wrong.");
    }
}

void SessionController::notice(const QString& text) {
    if (closed_) return;
    emit noticed(text);
}

void SessionController::showEvent(const QString& detail) {
    set(hasResult_ ? SessionPhase::live : phase_, detail);
}

void SessionController::resetForNewSession() {
    pinger_.clear();
    auto links = std::exchange(links_, {});
    for (const auto& link : links) startTask(QStringLiteral("session"), link->close());
    seating_.clear();
    retiredTokens_.clear();
    hasResult_ = false;
    ended_ = false;
    endText_.clear();
    errorText_.clear();
    detail_.reset();
}

QCoro::Task<std::optional<QString>> SessionController::lanAddress() {
    try {
        auto asking = withTimeLimit(setup_.lanAddress(), std::chrono::milliseconds(addressWait));
        std::optional<QString> address = co_await asking;
        co_return address;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> SessionController::startHosting() {
    try {
        auto hosting = guarded(this, host());
        co_await hosting;
    } catch (const OwnerGone&) {
    } catch (...) {
        fail(describe(std::current_exception()));
    }
}

QCoro::Task<> SessionController::host() {
    resetForNewSession();
    role_ = SessionRole::hub;
    ownSeat_ = Seating::hubSeat;
    set(SessionPhase::waitingForPeer, QStringLiteral("Opening a session"));

    auto asking = guarded(this, lanAddress());
    std::optional<QString> address = co_await asking;
    auto opening = guarded(this, HostSession::start(countryCode_, setup_.name, address.value_or(QString()),
                                                    setup_.bindAddress));
    lanHost_ = co_await opening;
    code_ = lanHost_->payload().copyWith({.relay = true, .locked = false, .hostPin = hostPin_});
    emit changed();

    if (setup_.loadContacts) {
        auto loading = guarded(this, setup_.loadContacts());
        co_await loading;
    }
    if (closed_) {
        // Disposal started leaving already; a server opened after it is closed here.
        if (lanHost_) {
            std::unique_ptr<HostSession> lan = std::move(lanHost_);
            auto closing = lan->dispose();
            co_await closing;
        }
        co_return;
    }
    set(SessionPhase::waitingForPeer, QStringLiteral("Waiting for someone to scan"));
    connect(lanHost_.get(), &HostSession::guestArrived, this, &SessionController::takeGuests);
    connect(lanHost_.get(), &HostSession::guestFailed, this,
            [this](std::exception_ptr error) { fail(describe(error)); });
    takeGuests();
    if (!address) fail(noNetworkSentence);
}

void SessionController::takeGuests() {
    while (lanHost_ && lanHost_->hasGuest()) acceptGuest(lanHost_->takeGuest());
}

void SessionController::acceptGuest(std::unique_ptr<PeerLink> raw) {
    startTask(QStringLiteral("session hub link"), runHubLink(std::move(raw)));
}

QCoro::Task<> SessionController::joinSession(SessionPayload code) {
    try {
        resetForNewSession();
        role_ = SessionRole::member;
        if (code.sessionKey.isEmpty()) throw PairingException(olderCodeSentence);
        countryCode_ = code.countryCode;
        code_ = code;
        if (setup_.loadContacts) {
            auto loading = guarded(this, setup_.loadContacts());
            co_await loading;
        }
        set(SessionPhase::connecting, QStringLiteral("Connecting to ") + code.hostName);
        auto dialing = guarded(this, dialKeeping(dialer_, code));
        std::unique_ptr<PeerLink> raw = co_await dialing;
        if (closed_) {
            auto closing = raw->close();
            co_await closing;
            co_return;
        }
        set(SessionPhase::exchanging, QStringLiteral("Connected"));
        auto running = guarded(this, runMemberLink(std::move(raw), code));
        co_await running;
    } catch (const OwnerGone&) {
    } catch (...) {
        fail(describe(std::current_exception()));
    }
}

QCoro::Task<> SessionController::runMemberLink(std::unique_ptr<PeerLink> raw, SessionPayload code) {
    role_ = SessionRole::member;
    std::shared_ptr<SecurePeerLink> link;
    std::unique_ptr<StreamQueue> queue;
    std::exception_ptr failure;
    try {
        auto sealing = guarded(this, SecurePeerLink::asMember(std::move(raw), code.sessionKey));
        link = co_await sealing;
        links_.insert(Seating::hubSeat, link);
        queue = std::make_unique<StreamQueue>(*link);
        const SessionAccountIds ids = setup_.accountIds();
        link->send(WireMessage::hello(code.token, setup_.name, shareNames_, remember_, setup_.deviceId, QString(),
                                      ids.userId, ids.accountDevice));
        auto welcoming = guarded(this, withTimeLimit(queue->expect(WireType::welcome),
                                                     std::chrono::milliseconds(welcomeWait)));
        WireMessage welcome = co_await welcoming;
        ownSeat_ = welcome.id().isEmpty() ? QStringLiteral("me") : welcome.id();
        for (const MemberInfo& entry : welcome.members()) {
            if (entry.id == ownSeat_ || seating_.find(entry.id)) continue;
            seating_.put(Participant{.id = entry.id,
                                     .remember = entry.remember,
                                     .userId = entry.userId,
                                     .accountDevice = entry.accountDevice,
                                     .name = entry.name,
                                     .shareNames = entry.shareNames});
        }
        set(SessionPhase::exchanging,
            QStringLiteral("Comparing with ") + welcome.name() + QStringLiteral(" — nothing readable is sent"));
        pinger_.answered(Seating::hubSeat);
        pinger_.start();
        link->send(WireMessage::digest({}, ownSeat_));
        for (;;) {
            auto taking = guarded(this, queue->next());
            WireMessage frame = co_await taking;
            handleFrame(frame, frame.has("from") ? frame.from() : QString(), false);
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    endMemberRun(failure);
    if (queue) queue->cancel();
    if (link) {
        if (links_.value(Seating::hubSeat) == link) links_.remove(Seating::hubSeat);
        auto closing = link->close();
        co_await closing;
    }
}

void SessionController::endMemberRun(std::exception_ptr error) {
    if (closed_) return;
    ended_ = true;
    const QString sentence = describe(error);
    if (endText_.isEmpty()) endText_ = sentence;
    if (hasResult_)
        set(SessionPhase::live, sessionEnded);
    else
        fail(sentence);
}

QCoro::Task<> SessionController::runHubLink(std::unique_ptr<PeerLink> raw) {
    std::shared_ptr<SecurePeerLink> link;
    try {
        auto sealing = guarded(this, SecurePeerLink::asHub(std::move(raw), code_ ? code_->sessionKey : QString()));
        link = co_await sealing;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        const QString sentence = describe(std::current_exception());
        debugLine(QStringLiteral("session: a guest's link did not seal: ") + sentence);
        if (sentence.startsWith(QStringLiteral("A device with an older")))
            notice(QStringLiteral("Someone with an older Velto app tried to join. They need to update it first."));
        co_return;
    }

    StreamQueue queue(*link);
    QString seat;
    std::exception_ptr failure;
    try {
        auto greeting =
            guarded(this, withTimeLimit(queue.expect(WireType::hello), std::chrono::milliseconds(helloWait)));
        WireMessage hello = co_await greeting;
        const QString token = hello.token();
        const QString name = hello.name();
        if (!code_ || (token != code_->token && !retiredTokens_.contains(token))) {
            link->send(WireMessage::bye(tokenMismatch));
        } else if (seating_.isFull()) {
            link->send(WireMessage::bye(sessionFull));
            const QString text = name + QStringLiteral(" could not join — session is full");
            showEvent(text);
            notice(text);
        } else if (const Participant* same = seating_.findDevice(hello.device()); same && same->present) {
            link->send(WireMessage::bye(alreadyPresent));
        } else {
            const bool returning = same != nullptr;
            seat = returning ? same->id : seating_.takeNewSeat();
            Participant guest{.id = seat,
                              .remember = hello.remember(),
                              .userId = hello.userId(),
                              .accountDevice = hello.accountDevice(),
                              .device = hello.device(),
                              .name = name,
                              .shareNames = hello.shareNames()};
            link->send(WireMessage::welcome(seat, setup_.name, shareNames_, remember_, welcomeMembers(seat)));
            broadcast(WireMessage::member(MemberInfo{.id = seat,
                                                     .name = name,
                                                     .shareNames = guest.shareNames,
                                                     .remember = guest.remember,
                                                     .userId = guest.userId,
                                                     .accountDevice = guest.accountDevice}),
                      seat);
            seating_.put(guest);
            links_.insert(seat, link);
            pinger_.answered(seat);
            pinger_.start();
            const QString text = name + (returning ? QStringLiteral(" is back") : QStringLiteral(" joined"));
            set(SessionPhase::exchanging, text);
            notice(text);
            link->send(WireMessage::digest({}, Seating::hubSeat));
            for (const Participant& other : seating_.present()) {
                if (other.id == seat) continue;
                if (other.hashes) link->send(WireMessage::digest(other.hashes->values(), other.id));
                if (!other.labels.isEmpty()) link->send(WireMessage::labels(other.labels, other.id));
            }
            for (;;) {
                auto taking = guarded(this, queue.next());
                WireMessage frame = co_await taking;
                handleFrame(frame, seat, true);
            }
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) endHubRun(seat, link, failure);
    queue.cancel();
    auto closing = link->close();
    co_await closing;
}

void SessionController::endHubRun(const QString& seat, const std::shared_ptr<SecurePeerLink>& link,
                                  std::exception_ptr error) {
    if (closed_) return;
    if (seat.isEmpty()) {
        if (!hasResult_ && seating_.isEmpty()) fail(describe(error));
        return;
    }
    // A seat whose link was dropped or taken over by a newer run is no longer this run's.
    if (links_.value(seat) != link) return;
    links_.remove(seat);
    pinger_.forget(seat);
    Participant* guest = seating_.find(seat);
    if (!guest || !guest->present) return;
    guest->present = false;
    broadcast(WireMessage::leave(seat), seat);
    const QString text = (guest->name.isEmpty() ? Participant::unknownName : guest->name) + QStringLiteral(" left");
    showEvent(text);
    notice(text);
}

void SessionController::handleFrame(const WireMessage& frame, const QString& sender, bool atHub) {
    const QString seat = atHub ? sender : Seating::hubSeat;
    switch (frame.type) {
    case WireType::ping:
        sendTo(seat, WireMessage::pong());
        break;
    case WireType::pong:
        pinger_.answered(seat);
        break;
    case WireType::bye: {
        const QString reason = byeReason(frame);
        if (!atHub && endText_.isEmpty())
            endText_ = reason.isEmpty() ? QStringLiteral("The host ended the session.")
                                        : QStringLiteral("The host ended the session: ") + reason;
        throw PairingException(reason.isEmpty() ? StreamQueue::endedText
                                                : StreamQueue::endedText.chopped(1) + QStringLiteral(": ") + reason);
    }
    default:
        break;
    }
}

void SessionController::sendTo(const QString& seat, const WireMessage& frame) {
    if (auto link = links_.value(seat)) link->send(frame);
}

void SessionController::broadcast(const WireMessage& frame, const QString& except) {
    for (auto it = links_.cbegin(); it != links_.cend(); ++it)
        if (it.key() != except) it.value()->send(frame);
}

MemberInfo SessionController::ownEntry() const {
    const SessionAccountIds ids = setup_.accountIds();
    return MemberInfo{.id = Seating::hubSeat,
                      .name = setup_.name,
                      .shareNames = shareNames_,
                      .remember = remember_,
                      .userId = ids.userId,
                      .accountDevice = ids.accountDevice};
}

QList<MemberInfo> SessionController::welcomeMembers(const QString& except) const {
    QList<MemberInfo> members{ownEntry()};
    for (const Participant& other : seating_.present()) {
        if (other.id == except) continue;
        members.append(MemberInfo{.id = other.id,
                                  .name = other.name,
                                  .shareNames = other.shareNames,
                                  .remember = other.remember,
                                  .userId = other.userId,
                                  .accountDevice = other.accountDevice});
    }
    return members;
}

void SessionController::dropSilentParticipant(const QString& seat) {
    Participant* guest = seating_.find(seat);
    if (guest) guest->present = false;
    pinger_.forget(seat);
    if (auto link = links_.take(seat)) startTask(QStringLiteral("session"), link->close());
    broadcast(WireMessage::leave(seat), seat);
    const QString name = guest && !guest->name.isEmpty() ? guest->name : Participant::unknownName;
    showEvent(name + QStringLiteral(" stopped responding"));
    notice(name + QStringLiteral(" left"));
}

void SessionController::hostWentQuiet() {
    pinger_.stop();
    ended_ = true;
    if (endText_.isEmpty()) endText_ = QStringLiteral("Lost the connection to the host.");
    pinger_.forget(Seating::hubSeat);
    if (auto link = links_.take(Seating::hubSeat)) startTask(QStringLiteral("session"), link->close());
    showEvent(sessionEnded);
}

QCoro::Task<> SessionController::leave() {
    pinger_.stop();
    // Everything is taken first, so a controller deleted while this runs is not touched again.
    auto links = std::exchange(links_, {});
    std::unique_ptr<HostSession> lan = std::move(lanHost_);
    if (lan) disconnect(lan.get(), nullptr, this, nullptr);
    for (const auto& link : links) {
        link->send(WireMessage::bye());
        auto closing = link->close();
        co_await closing;
    }
    if (lan) {
        auto closing = lan->dispose();
        co_await closing;
    }
}

void SessionController::dispose() {
    if (closed_) return;
    closed_ = true;
    startTask(QStringLiteral("session leave"), leave());
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace velto
