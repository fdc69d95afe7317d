#include "session_share/src/services/session/session_controller.h"

#include "device/src/contacts_unavailable.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/session/stream_queue.h"
#include "session_share/src/services/transport/local_network.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

// A seat as a member's card introduces it.
Participant participantFrom(const MemberInfo& entry) {
    return Participant{.id = entry.id,
                       .remember = entry.remember,
                       .userId = entry.userId,
                       .accountDevice = entry.accountDevice,
                       .name = entry.name,
                       .shareNames = entry.shareNames};
}

const QString sessionEnded = QStringLiteral("Session ended");
// How long the host waits for its LAN address, and each side for the other's first frame.
constexpr std::chrono::seconds addressWait{3};
constexpr std::chrono::seconds helloWait{30};
constexpr std::chrono::seconds welcomeWait{30};

QCoro::Task<> readTrusted(QPointer<TrustedContacts> trusted) {
    auto loading = trusted->load();
    co_await loading;
}

}  // namespace

SessionController::SessionController(SessionControllerSetup setup, QObject* parent)
    : Listenable(parent),
      setup_(std::move(setup)) {
    if (!setup_.lanAddress) setup_.lanAddress = [] { return LocalNetwork::currentAddress(); };
    links_ = std::make_unique<SessionLinks>(
        this, SessionLinks::Setup{
                  .lanAddress = setup_.lanAddress,
                  .lanConnect = setup_.lanConnect,
                  .relay = setup_.relay,
                  .relayHost = setup_.relayHost,
                  .isClosed = [this] { return closed_; },
                  .isHub = [this] { return isHub(); },
                  .code = [this] { return code_; },
                  .showCode =
                      [this](SessionPayload code) {
                          code_ = std::move(code);
                          set(phase_, detail_);
                      },
                  .takeNewCode = [this] { takeNewCode(); },
                  .runGuest = [this](std::unique_ptr<PeerLink> link) { acceptGuest(std::move(link)); },
                  .guestFailed = [this](std::exception_ptr error) { fail(describe(error)); },
                  .silent =
                      [this](const QString& seat) {
                          if (isHub())
                              dropSilentParticipant(seat);
                          else
                              hostWentQuiet();
                      },
                  .showStep = [this](const QString& detail) { set(SessionPhase::connecting, detail); },
                  .notice = [this](const QString& text) { notice(text); }});
    // Who was unfriended is read from what is loaded, so the list is read before any offer.
    if (setup_.trusted && !setup_.trusted->isLoaded())
        startTask(QStringLiteral("trusted contacts"), readTrusted(setup_.trusted));
    if (!setup_.friendships)
        setup_.friendships = Zavevidhips::forApp(
            [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); }, setup_.trusted);
    contacts_ = std::make_unique<ContactExchange>(
        *this, this,
        ContactExchange::Setup{
            .contactsCache = setup_.contactsCache,
            .accountContacts = setup_.accountContacts,
            .contactsFile = setup_.contactsFile,
            .trusted = setup_.trusted,
            .ownUserId = [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); },
            .shareNames = [this] { return shareNames_; },
            .salt = [this] { return code_ ? std::optional<QString>(code_->salt) : std::nullopt; },
            .showLoading = [this] { set(SessionPhase::loadingContacts, QStringLiteral("Reading your contacts")); },
            .showPhase = [this] { set(contacts_->hasResult() ? SessionPhase::live : phase_); }});
    shared_ = std::make_unique<SharedContacts>(*this, *contacts_);
    friendships_ = std::make_unique<SessionFriendships>(
        *this, this,
        SessionFriendships::Setup{.name = setup_.name,
                                  .deviceId = setup_.deviceId,
                                  .ownUserId = [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); },
                                  .trusted = setup_.trusted,
                                  .friendships = setup_.friendships});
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
    contacts_->failFirstResult(std::make_exception_ptr(PairingException(text)));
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
    set(contacts_->hasResult() ? SessionPhase::live : phase_, detail);
}

void SessionController::resetForNewSession() {
    links_->reset();
    seating_.clear();
    contacts_->reset();
    pokes_.reset();
    story_.reset();
    friendships_->reset();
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
    auto opening = guarded(this, links_->openLan(contacts_->countryCode(), setup_.name, address.value_or(QString()),
                                                 setup_.bindAddress));
    const SessionPayload lanCode = co_await opening;
    code_ = lanCode.copyWith({.relay = true, .locked = false, .hostPin = hostPin_});
    emit changed();

    // The relay registers while the contacts load; its guests wait for them.
    auto contactsLoaded = std::make_shared<Completion<>>();
    auto relayFirst = guarded(this, links_->startRelay(contactsLoaded));
    try {
        auto loading = guarded(this, contacts_->loadContacts());
        co_await loading;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        contactsLoaded->fail(std::current_exception());
        throw;
    }
    contactsLoaded->complete();
    co_await relayFirst;
    if (closed_) {
        // Disposal started leaving already; what opened after it is closed here.
        auto closing = links_->closeLateServers();
        co_await closing;
        co_return;
    }
    set(SessionPhase::waitingForPeer, QStringLiteral("Waiting for someone to scan"));
    links_->listenForGuests();
    if (!address && !links_->relayHosting()) fail(noNetworkSentence);
}

void SessionController::takeNewCode() {
    if (!code_ || closed_) return;
    links_->retireToken(code_->token);
    code_ = code_->copyWith({.token = HostSession::randomToken()});
    set(phase_, QStringLiteral("This session has a new code: show this one"));
    notice(QStringLiteral("The service lost this session, so it has a new code. Show the new one to anyone joining."));
}

void SessionController::reconnectRelay() {
    if (closed_ || !isHub() || !code_) return;
    links_->reconnectRelay();
}

void SessionController::acceptGuest(std::unique_ptr<PeerLink> raw) {
    startTask(QStringLiteral("session hub link"), runHubLink(std::move(raw)));
}

QCoro::Task<> SessionController::joinSession(SessionPayload code) {
    try {
        resetForNewSession();
        role_ = SessionRole::member;
        if (code.sessionKey.isEmpty()) throw PairingException(olderCodeSentence);
        contacts_->setCountryCode(code.countryCode);
        code_ = code;
        auto loading = guarded(this, contacts_->loadContacts());
        co_await loading;
        set(SessionPhase::connecting, QStringLiteral("Connecting to ") + code.hostName);
        auto dialing = guarded(this, links_->dial(code));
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
        links_->add(Seating::hubSeat, link);
        queue = std::make_unique<StreamQueue>(*link);
        const SessionAccountIds ids = setup_.accountIds();
        link->send(WireMessage::hello(code.token, setup_.name, shareNames_, remember_, setup_.deviceId, QString(),
                                      ids.userId, ids.accountDevice));
        auto welcoming = guarded(this, withTimeLimit(queue->expect(WireType::welcome),
                                                     std::chrono::milliseconds(welcomeWait)));
        const auto welcome = std::get<SessionFrame::Welcome>(SessionFrame::decode(co_await welcoming).kind);
        ownSeat_ = welcome.id.isEmpty() ? QStringLiteral("me") : welcome.id;
        for (const MemberInfo& entry : welcome.members) {
            if (entry.id == ownSeat_ || seating_.find(entry.id)) continue;
            seating_.put(participantFrom(entry));
        }
        for (const MemberInfo& entry : welcome.members)
            if (entry.id != ownSeat_) friendships_->offerFriendship(entry.id);
        set(SessionPhase::exchanging,
            QStringLiteral("Comparing with ") + welcome.name + QStringLiteral(" — nothing readable is sent"));
        links_->pinger().answered(Seating::hubSeat);
        links_->pinger().start();
        link->send(WireMessage::digest(contacts_->ownDigestList(), ownSeat_));
        for (;;) {
            auto taking = guarded(this, queue->next());
            WireMessage frame = co_await taking;
            const QString sender = frame.has("from") ? frame.from() : QString();
            handleFromPeer(SessionFrame::decode(frame), false, sender);
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    endMemberRun(failure);
    if (queue) queue->cancel();
    if (link) {
        if (links_->holds(Seating::hubSeat, link)) links_->remove(Seating::hubSeat);
        auto closing = link->close();
        co_await closing;
    }
}

void SessionController::endMemberRun(std::exception_ptr error) {
    if (closed_) return;
    ended_ = true;
    const QString sentence = describe(error);
    if (endText_.isEmpty()) endText_ = sentence;
    if (contacts_->hasResult())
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
        const auto hello = std::get<SessionFrame::Hello>(SessionFrame::decode(co_await greeting).kind);
        admit(hello, link, seat);
        while (!seat.isEmpty()) {
            auto taking = guarded(this, queue.next());
            WireMessage frame = co_await taking;
            handleFromPeer(SessionFrame::decode(frame), true, seat);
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

void SessionController::admit(const SessionFrame::Hello& hello, const std::shared_ptr<SecurePeerLink>& link,
                              QString& seat) {
    const QString token = hello.token;
    const QString name = hello.name.left(nameLimit);
    if (!code_ || (token != code_->token && !links_->isRetired(token))) {
        link->send(WireMessage::bye(tokenMismatch));
    } else if (seating_.isFull()) {
        link->send(WireMessage::bye(sessionFull));
        const QString text = name + QStringLiteral(" could not join — session is full");
        showEvent(text);
        notice(text);
    } else if (const Participant* same = seating_.findDevice(hello.device); same && same->present) {
        link->send(WireMessage::bye(alreadyPresent));
    } else {
        const bool returning = same != nullptr;
        seat = returning ? same->id : seating_.takeNewSeat();
        Participant guest{.id = seat,
                          .remember = hello.remember,
                          .userId = hello.userId,
                          .accountDevice = hello.accountDevice,
                          .device = hello.device,
                          .name = name,
                          .shareNames = hello.shareNames};
        link->send(WireMessage::welcome(seat, setup_.name, shareNames_, remember_, welcomeMembers(seat)));
        broadcast(SessionFrame::Member{MemberInfo{.id = seat,
                                                  .name = name,
                                                  .shareNames = guest.shareNames,
                                                  .remember = guest.remember,
                                                  .userId = guest.userId,
                                                  .accountDevice = guest.accountDevice}},
                  seat);
        seating_.put(guest);
        links_->add(seat, link);
        friendships_->offerFriendship(seat);
        links_->pinger().answered(seat);
        links_->pinger().start();
        const QString text = name + (returning ? QStringLiteral(" is back") : QStringLiteral(" joined"));
        if (returning) contacts_->recompute();
        set(contacts_->hasResult() ? SessionPhase::live : SessionPhase::exchanging, text);
        notice(text);
        link->send(WireMessage::digest(contacts_->ownDigestList(), Seating::hubSeat));
        for (const Participant& other : seating_.present()) {
            if (other.id == seat) continue;
            if (other.hashes) link->send(WireMessage::digest(other.hashes->values(), other.id));
            if (!other.labels.isEmpty()) link->send(WireMessage::labels(other.labels, other.id));
        }
        // A newcomer who adds no mutual contact would otherwise never hear the host's names.
        if (!contacts_->lastLabels().isEmpty())
            link->send(WireMessage::labels(contacts_->lastLabels(), Seating::hubSeat));
    }
}

void SessionController::endHubRun(const QString& seat, const std::shared_ptr<SecurePeerLink>& link,
                                  std::exception_ptr error) {
    if (closed_) return;
    if (seat.isEmpty()) {
        if (!contacts_->hasResult() && seating_.isEmpty()) fail(describe(error));
        return;
    }
    // A seat whose link was dropped or taken over by a newer run is no longer this run's.
    if (!links_->holds(seat, link)) return;
    links_->remove(seat);
    links_->pinger().forget(seat);
    Participant* guest = seating_.find(seat);
    if (!guest || !guest->present) return;
    guest->present = false;
    broadcast(SessionFrame::Leave{seat}, seat);
    contacts_->recompute();
    const QString text = (guest->name.isEmpty() ? Participant::unknownName : guest->name) + QStringLiteral(" left");
    showEvent(text);
    notice(text);
}

void SessionController::handleFromPeer(const SessionFrame& incoming, bool atHub, const QString& sender) {
    // Texts longer than any this app sends are cut before they are shown or passed on.
    const SessionFrame frame = std::visit(
        FrameCases{
            [](const SessionFrame::Message& f) { return SessionFrame(SessionPokes::bounded(f)); },
            [](const SessionFrame::FriendRequest& f) { return SessionFrame(SessionFriendships::bounded(f)); },
            [&](const auto&) { return incoming; },
        },
        incoming.kind);
    if (atHub && links_->passOn(frame, sender)) return;
    take(frame, atHub, sender);
}

void SessionController::take(const SessionFrame& frame, bool atHub, const QString& sender) {
    using F = SessionFrame;
    const QString seat = atHub ? sender : Seating::hubSeat;
    std::visit(
        FrameCases{
            // The link's own frames, and the ones that open it, are read before this.
            [](const F::Keyx&) {}, [](const F::Sealed&) {}, [](const F::Hello&) {}, [](const F::Welcome&) {},
            // Only the host tells who is in the session: a guest cannot speak for another seat.
            [&](const F::Member& f) {
                if (!atHub) handleMember(f.info);
            },
            [&](const F::Digest& f) { contacts_->take(f, atHub, sender); },
            [&](const F::Labels& f) { contacts_->take(f, atHub, sender); },
            [&](const F::Card& f) { contacts_->take(f, atHub, sender); },
            [&](const F::SharedContact& f) { shared_->take(f, sender); },
            [&](const F::FriendRequest& f) { friendships_->take(f, sender); },
            [&](const F::FriendReply& f) { friendships_->take(f, sender); },
            [&](const F::FriendOffer& f) { friendships_->take(f, sender); },
            [&](const F::Message& f) { pokes_.take(f, sender); },
            [&](const F::MessageQueued& f) { pokes_.take(f, sender); },
            [&](const F::MessageDrop& f) { pokes_.take(f, sender); },
            // The host asks and announces; only guests answer.
            [&](const F::Ask& f) {
                if (!atHub) story_.take(f, sender);
            },
            [&](const F::AskReply& f) {
                if (atHub) story_.take(f, sender);
            },
            [&](const F::Announce& f) {
                if (!atHub) story_.take(f);
            },
            [&](const F::Ping&) { tell(seat, F::Pong{}); },
            [&](const F::Pong&) { links_->pinger().answered(seat); },
            [&](const F::Rename& f) { handleRename(f, atHub, sender); },
            [&](const F::Leave& f) {
                if (!atHub) handleLeave(f.id);
            },
            [&](const F::Bye& f) { handleBye(f.reason.value_or(QString()), atHub); },
        },
        frame.kind);
}

void SessionController::handleBye(const QString& reason, bool atHub) {
    if (!atHub && endText_.isEmpty())
        endText_ = reason.isEmpty() ? QStringLiteral("The host ended the session.")
                                    : QStringLiteral("The host ended the session: ") + reason;
    throw PairingException(reason.isEmpty() ? StreamQueue::endedText
                                            : StreamQueue::endedText.chopped(1) + QStringLiteral(": ") + reason);
}

void SessionController::handleMember(MemberInfo entry) {
    if (entry.id == ownSeat_) return;
    entry.name = entry.name.left(nameLimit);
    QString text;
    if (Participant* known = seating_.find(entry.id)) {
        known->name = entry.name;
        known->remember = entry.remember;
        known->userId = entry.userId;
        known->accountDevice = entry.accountDevice;
        known->present = true;
        known->hashes.reset();
        contacts_->forget(entry.id);
        known->labels.clear();
        contacts_->recompute();
        text = entry.name + QStringLiteral(" is back");
    } else {
        seating_.put(participantFrom(entry));
        text = entry.name + QStringLiteral(" joined");
    }
    showEvent(text);
    notice(text);
}

void SessionController::handleLeave(const QString& seat) {
    Participant* gone = seating_.find(seat);
    if (!gone) return;
    gone->present = false;
    const QString text = gone->name + QStringLiteral(" left");
    contacts_->recompute();
    showEvent(text);
    notice(text);
}

void SessionController::handleRename(const SessionFrame::Rename& frame, bool atHub, const QString& sender) {
    Participant* peer = seating_.find(sender);
    const QString name = frame.name.trimmed().left(nameLimit);
    if (!peer || name.isEmpty()) return;
    peer->name = name;
    if (atHub) broadcast(SessionFrame::Rename{.name = name, .from = sender}, sender);
    contacts_->recompute();
    emit changed();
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
    links_->drop(seat);
    broadcast(SessionFrame::Leave{seat}, seat);
    contacts_->recompute();
    const QString name = guest && !guest->name.isEmpty() ? guest->name : Participant::unknownName;
    showEvent(name + QStringLiteral(" stopped responding"));
    notice(name + QStringLiteral(" left"));
}

void SessionController::hostWentQuiet() {
    links_->pinger().stop();
    ended_ = true;
    if (endText_.isEmpty()) endText_ = QStringLiteral("Lost the connection to the host.");
    links_->drop(Seating::hubSeat);
    showEvent(sessionEnded);
}

QCoro::Task<> SessionController::leave() { return links_->leave(); }

void SessionController::dispose() {
    if (closed_) return;
    closed_ = true;
    contacts_->failFirstResult(std::make_exception_ptr(PairingException(closedSentence)));
    startTask(QStringLiteral("session leave"), leave());
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace velto
