#include "session_share/src/services/session/session_controller.h"

#include "device/src/contacts_unavailable.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/session/stream_queue.h"
#include "session_share/src/services/transport/guest_session.h"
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
const QString readingContacts = QStringLiteral("Reading your contacts");

// The pick or the hand-over keeps the source alive, whatever becomes of the controller.
QCoro::Task<bool> fillSource(std::function<QCoro::Task<bool>(VCardContactsRepository&)> hook,
                             std::shared_ptr<VCardContactsRepository> source) {
    if (hook) {
        auto filling = hook(*source);
        const bool filled = co_await filling;
        co_return filled;
    }
    auto picking = source->pickFile();
    const bool picked = co_await picking;
    co_return picked;
}

QCoro::Task<QList<RawContact>> readRaw(std::shared_ptr<VCardContactsRepository> source) {
    auto reading = source->loadRaw();
    QList<RawContact> raw = co_await reading;
    co_return raw;
}

QCoro::Task<QList<ContactEntry>> readSource(std::shared_ptr<VCardContactsRepository> source,
                                            PhoneNormalizer normalizer) {
    auto reading = source->load(std::move(normalizer));
    QList<ContactEntry> entries = co_await reading;
    co_return entries;
}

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

QCoro::Task<std::unique_ptr<RelayHostSession>> registerOnRelay(QString token) {
    auto registering = RelayHostSession::start(std::move(token));
    std::unique_ptr<RelayHostSession> session = co_await registering;
    co_return session;
}

QCoro::Task<> readTrusted(QPointer<TrustedContacts> trusted) {
    auto loading = trusted->load();
    co_await loading;
}

template <class... Lambdas>
struct Cases : Lambdas... {
    using Lambdas::operator()...;
};

}  // namespace

SessionController::SessionController(SessionControllerSetup setup, QObject* parent)
    : Listenable(parent),
      setup_(std::move(setup)),
      pinger_({.seats = [this] { return links_.keys(); },
               .ping = [this](const QString& seat) { tell(seat, SessionFrame::Ping{}); },
               .silent =
                   [this](const QString& seat) {
                       if (role_ == SessionRole::hub)
                           dropSilentParticipant(seat);
                       else
                           hostWentQuiet();
                   },
               .isClosed = [this] { return closed_; },
               .context = this}),
      relay_({.registerToken = setup_.relayHost ? setup_.relayHost : RelayHosting::Register(registerOnRelay),
              .isClosed = [this] { return closed_; },
              .isHub = [this] { return role_ == SessionRole::hub; },
              .code = [this] { return code_; },
              .showCode =
                  [this](SessionPayload code) {
                      code_ = std::move(code);
                      set(phase_, detail_);
                  },
              .takeNewCode = [this] { takeNewCode(); },
              .runGuest = [this](std::unique_ptr<PeerLink> link) { acceptGuest(std::move(link)); }}) {
    if (!setup_.lanConnect) setup_.lanConnect = connectOnLan;
    // Who was unfriended is read from what is loaded, so the list is read before any offer.
    if (setup_.trusted && !setup_.trusted->isLoaded())
        startTask(QStringLiteral("trusted contacts"), readTrusted(setup_.trusted));
    if (!setup_.friendships)
        setup_.friendships = Zavevidhips::forApp(
            [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); }, setup_.trusted);
    friendships_ = std::make_unique<SessionFriendships>(
        *this, this,
        SessionFriendships::Setup{.name = setup_.name,
                                  .deviceId = setup_.deviceId,
                                  .ownUserId = [ids = setup_.accountIds] { return ids ? ids().userId : qint64(0); },
                                  .trusted = setup_.trusted,
                                  .friendships = setup_.friendships});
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
    firstResult_->fail(std::make_exception_ptr(PairingException(text)));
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
    set(result_ ? SessionPhase::live : phase_, detail);
}

void SessionController::resetForNewSession() {
    pinger_.clear();
    auto links = std::exchange(links_, {});
    for (const auto& link : links) startTask(QStringLiteral("session"), link->close());
    seating_.clear();
    relay_.reset();
    retiredTokens_.clear();
    result_.reset();
    ownDigests_.clear();
    ownIndex_ = OwnIndex();
    peerPresence_.clear();
    historyBuilt_.clear();
    recomputeDue_ = false;
    owners_.clear();
    lastLabels_.clear();
    pokes_.reset();
    story_.reset();
    friendships_->reset();
    ended_ = false;
    endText_.clear();
    errorText_.clear();
    detail_.reset();
    if (firstResult_->isCompleted()) firstResult_ = std::make_shared<Completion<MatchResult>>();
}

QCoro::Task<MatchResult> SessionController::firstResult() const {
    // The completion is held here, so a session started again meanwhile does not drop it.
    std::shared_ptr<Completion<MatchResult>> first = firstResult_;
    auto waiting = first->wait();
    co_return co_await waiting;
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

    // The relay registers while the contacts load; its guests wait for them.
    auto contactsLoaded = std::make_shared<Completion<>>();
    auto relayFirst = guarded(this, relay_.start(contactsLoaded));
    try {
        auto loading = guarded(this, loadContacts());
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
        co_return;
    }
    set(SessionPhase::waitingForPeer, QStringLiteral("Waiting for someone to scan"));
    connect(lanHost_.get(), &HostSession::guestArrived, this, &SessionController::takeGuests);
    connect(lanHost_.get(), &HostSession::guestFailed, this,
            [this](std::exception_ptr error) { fail(describe(error)); });
    takeGuests();
    if (!address && !relay_.ids()) fail(noNetworkSentence);
}

void SessionController::takeNewCode() {
    if (!code_ || closed_) return;
    retiredTokens_.insert(code_->token);
    code_ = code_->copyWith({.token = HostSession::randomToken()});
    set(phase_, QStringLiteral("This session has a new code: show this one"));
    notice(QStringLiteral("The service lost this session, so it has a new code. Show the new one to anyone joining."));
}

void SessionController::reconnectRelay() {
    if (closed_ || role_ != SessionRole::hub || (!lanHost_ && !relay_.hasSession()) || !code_) return;
    relay_.reconnect();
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
        auto loading = guarded(this, loadContacts());
        co_await loading;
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
        pinger_.answered(Seating::hubSeat);
        pinger_.start();
        link->send(WireMessage::digest(ownDigestList(), ownSeat_));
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
    if (result_)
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
        const QString token = hello.token;
        const QString name = hello.name.left(nameLimit);
        if (!code_ || (token != code_->token && !retiredTokens_.contains(token))) {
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
            links_.insert(seat, link);
            friendships_->offerFriendship(seat);
            pinger_.answered(seat);
            pinger_.start();
            const QString text = name + (returning ? QStringLiteral(" is back") : QStringLiteral(" joined"));
            if (returning) recompute();
            set(result_ ? SessionPhase::live : SessionPhase::exchanging, text);
            notice(text);
            link->send(WireMessage::digest(ownDigestList(), Seating::hubSeat));
            for (const Participant& other : seating_.present()) {
                if (other.id == seat) continue;
                if (other.hashes) link->send(WireMessage::digest(other.hashes->values(), other.id));
                if (!other.labels.isEmpty()) link->send(WireMessage::labels(other.labels, other.id));
            }
            // A newcomer who adds no mutual contact would otherwise never hear the host's names.
            if (!lastLabels_.isEmpty()) link->send(WireMessage::labels(lastLabels_, Seating::hubSeat));
            for (;;) {
                auto taking = guarded(this, queue.next());
                WireMessage frame = co_await taking;
                handleFromPeer(SessionFrame::decode(frame), true, seat);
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
        if (!result_ && seating_.isEmpty()) fail(describe(error));
        return;
    }
    // A seat whose link was dropped or taken over by a newer run is no longer this run's.
    if (links_.value(seat) != link) return;
    links_.remove(seat);
    pinger_.forget(seat);
    Participant* guest = seating_.find(seat);
    if (!guest || !guest->present) return;
    guest->present = false;
    broadcast(SessionFrame::Leave{seat}, seat);
    recompute();
    const QString text = (guest->name.isEmpty() ? Participant::unknownName : guest->name) + QStringLiteral(" left");
    showEvent(text);
    notice(text);
}

void SessionController::handleFromPeer(const SessionFrame& frame, bool atHub, const QString& sender) {
    using F = SessionFrame;
    const QString seat = atHub ? sender : Seating::hubSeat;
    // The host passes on what is addressed to another guest, stamped with its sender's seat.
    auto passed = [&](auto record) {
        if (!atHub || record.to.isEmpty() || record.to == Seating::hubSeat) return false;
        record.from = sender;
        tell(record.to, record);
        return true;
    };
    std::visit(
        Cases{
            // The link's own frames, and the ones that open it, are read before this.
            [](const F::Keyx&) {}, [](const F::Sealed&) {}, [](const F::Hello&) {}, [](const F::Welcome&) {},
            // Only the host tells who is in the session: a guest cannot speak for another seat.
            [&](const F::Member& f) {
                if (!atHub) handleMember(f.info);
            },
            [&](const F::Digest& f) { takeDigest(f.hashes, atHub, sender); },
            [&](const F::Labels& f) { takeLabels(f.labels, atHub, sender); },
            [&](const F::Card& f) { takeCard(f, atHub, sender); },
            [&](const F::FriendRequest& f) {
                const F::FriendRequest request = SessionFriendships::bounded(f);
                if (!passed(request)) friendships_->take(request, sender);
            },
            [&](const F::FriendReply& f) {
                if (!passed(f)) friendships_->take(f, sender);
            },
            [&](const F::FriendOffer& f) {
                if (!passed(f)) friendships_->take(f, sender);
            },
            [&](const F::MessageQueued& f) {
                if (!passed(f)) pokes_.take(f, sender);
            },
            [&](const F::MessageDrop& f) {
                if (!passed(f)) pokes_.take(f, sender);
            },
            [&](const F::SharedContact& f) {
                if (!passed(f)) takeSharedContact(f, sender);
            },
            [&](const F::Message& f) {
                const F::Message poke = SessionPokes::bounded(f);
                if (passed(poke)) return;
                if (atHub && poke.to.isEmpty()) {
                    F::Message tagged = poke;
                    tagged.from = sender;
                    broadcast(tagged, sender);
                }
                pokes_.take(poke, sender);
            },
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
            [&](const F::Pong&) { pinger_.answered(seat); },
            [&](const F::Rename& f) { handleRename(f, atHub, sender); },
            [&](const F::Leave& f) {
                if (!atHub) handleLeave(f.id);
            },
            [&](const F::Bye& f) {
                const QString reason = f.reason.value_or(QString());
                if (!atHub && endText_.isEmpty())
                    endText_ = reason.isEmpty() ? QStringLiteral("The host ended the session.")
                                                : QStringLiteral("The host ended the session: ") + reason;
                throw PairingException(reason.isEmpty() ? StreamQueue::endedText
                                                        : StreamQueue::endedText.chopped(1) + QStringLiteral(": ") + reason);
            },
        },
        frame.kind);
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
        peerPresence_.remove(entry.id);
        known->labels.clear();
        recompute();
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
    recompute();
    showEvent(text);
    notice(text);
}

void SessionController::handleRename(const SessionFrame::Rename& frame, bool atHub, const QString& sender) {
    Participant* peer = seating_.find(sender);
    const QString name = frame.name.trimmed().left(nameLimit);
    if (!peer || name.isEmpty()) return;
    peer->name = name;
    if (atHub) broadcast(SessionFrame::Rename{.name = name, .from = sender}, sender);
    recompute();
    emit changed();
}

void SessionController::takeDigest(const QStringList& hashes, bool atHub, const QString& sender) {
    QStringList kept;
    kept.reserve(std::min(hashes.size(), digestLimit));
    QSet<QString> set;
    for (const QString& hash : hashes) {
        if (kept.size() == digestLimit) break;
        if (ContactHasher::looksLikeDigest(hash) && !set.contains(hash)) {
            set.insert(hash);
            kept.append(hash);
        }
    }
    if (kept.size() < hashes.size())
        debugLine(QStringLiteral("session: kept ") + QString::number(kept.size()) + QStringLiteral(" of ") +
                  QString::number(hashes.size()) + QStringLiteral(" digests from ") + sender);
    Participant& peer = participantFor(sender);
    peer.hashes = std::move(set);
    peerPresence_.remove(sender);
    presenceOf(peer);
    if (atHub) broadcast(SessionFrame::Digest{.from = sender, .hashes = kept}, sender);
    recomputeSoon();
}

void SessionController::takeLabels(const QMap<QString, QString>& labels, bool atHub, const QString& sender) {
    Participant& peer = participantFor(sender);
    QMap<QString, QString> kept;
    if (peer.hashes)
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            if (peer.hashes->contains(it.key())) kept.insert(it.key(), it.value().left(nameLimit));
    if (kept.size() < labels.size())
        debugLine(QStringLiteral("session: kept ") + QString::number(kept.size()) + QStringLiteral(" of ") +
                  QString::number(labels.size()) + QStringLiteral(" labels from ") + sender);
    peer.labels = kept;
    if (atHub) broadcast(SessionFrame::Labels{.from = sender, .labels = kept}, sender);
    recomputeSoon();
}

void SessionController::takeCard(const SessionFrame::Card& frame, bool atHub, const QString& sender) {
    ContactCard card = frame.contact();
    Participant& peer = participantFor(sender);
    peer.card = card.isEmpty() ? std::nullopt : std::optional<ContactCard>(card);
    if (atHub) {
        SessionFrame::Card tagged = frame;
        tagged.from = sender;
        broadcast(tagged, sender);
    }
    if (peer.card)
        rememberMutual(card.phone, card.name.trimmed().isEmpty() ? peer.name : card.name.trimmed().left(nameLimit));
    set(result_ ? SessionPhase::live : phase_);
}

void SessionController::shareContact(const QString& name, const QString& number,
                                     const QList<Participant>& participants) {
    if (closed_ || (name.trimmed().isEmpty() && number.trimmed().isEmpty())) return;
    for (const Participant& participant : participants)
        tell(participant.id,
             SessionFrame::SharedContact{.from = ownSeat_, .to = participant.id, .name = name, .number = number});
}

void SessionController::takeSharedContact(const SessionFrame::SharedContact& frame, const QString& sender) {
    const QString name = frame.name.trimmed().left(nameLimit);
    const QString number = frame.number.trimmed();
    // A contact revealed by name only comes without a number; one without a name is dropped.
    if (name.isEmpty()) return;
    const Participant* peer = seating_.find(sender);
    const QString senderName = nameOf(sender, Participant::unknownName);
    receivedContacts_.append(
        SharedContact{.senderName = senderName, .senderSeat = seatFor(sender), .name = name, .number = number});
    if (peer) {
        const qint64 memberId = rememberable(*peer);
        const std::optional<QString> normal = PhoneNormalizer(countryCode_).normalize(number);
        if (memberId > 0 && normal)
            keepHistory({ConnectRow{.number = *normal,
                                    .memberId = memberId,
                                    .memberName = peer->name,
                                    .lastSeen = QDateTime::currentDateTime()}});
    }
    emit changed();
}

qint64 SessionController::rememberable(const Participant& participant) const {
    if (!participant.remember || participant.userId < 1) return 0;
    if (participant.userId == setup_.accountIds().userId) return 0;
    return participant.userId;
}

void SessionController::keepMutualHistory() {
    if (!history_ || !result_ || result_->mutual.isEmpty()) return;
    QMap<int, QString> idOfSeat;
    for (const Participant& peer : seating_.all()) idOfSeat.insert(seatFor(peer.id), peer.id);
    QList<const Participant*> byPosition;
    for (const PeerSummary& summary : result_->peers) {
        auto id = idOfSeat.constFind(summary.seat);
        byPosition.append(id == idOfSeat.cend() ? nullptr : seating_.find(*id));
    }
    QList<qint64> memberIds;
    // The contacts whose rows were built for each position's member, as it is named now: only
    // new mutual contacts, or ones with other matched numbers, make rows.
    QStringList builtKeys;
    bool anyone = false;
    for (const Participant* peer : byPosition) {
        const qint64 memberId = peer ? rememberable(*peer) : 0;
        memberIds.append(memberId);
        const QString key = memberId ? peer->id + u'|' + QString::number(memberId) + u'|' + peer->name : QString();
        if (memberId) historyBuilt_[key];
        builtKeys.append(key);
        anyone = anyone || memberId != 0;
    }
    if (!anyone) return;
    // Taken once every key is in, so that no later insertion moves them.
    QList<QHash<QString, QStringList>*> built;
    for (const QString& key : builtKeys) built.append(key.isEmpty() ? nullptr : &historyBuilt_[key]);
    const QDateTime now = QDateTime::currentDateTime();
    QList<ConnectRow> rows;
    for (const MutualContact& contact : result_->mutual)
        for (int position : contact.peers) {
            if (position < 0 || position >= memberIds.size() || memberIds[position] == 0) continue;
            QStringList& rowsFor = (*built[position])[contact.entry.id];
            if (rowsFor == contact.numbers) continue;
            rowsFor = contact.numbers;
            for (const QString& number : contact.numbers)
                rows.append(ConnectRow{.number = number,
                                       .memberId = memberIds[position],
                                       .memberName = byPosition[position]->name,
                                       .lastSeen = now});
        }
    keepHistory(rows);
}

void SessionController::keepHistory(const QList<ConnectRow>& rows) {
    if (!history_) return;
    QList<ConnectRow> fresh;
    for (const ConnectRow& row : rows) {
        const QString key = row.number + u'|' + QString::number(row.memberId) + u'|' + row.memberName;
        if (keptRows_.contains(key)) continue;
        keptRows_.insert(key);
        fresh.append(row);
    }
    if (!fresh.isEmpty()) startTask(QStringLiteral("connect history"), history_->keep(std::move(fresh)));
}

void SessionController::rememberMutual(const QString& number, const QString& name) {
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty() || !setup_.trusted) return;
    const std::optional<QString> normal = PhoneNormalizer(countryCode_).normalize(trimmed);
    if (!normal) return;
    TrustedContact record;
    record.number = *normal;
    record.name = name;
    record.lastSeen = QDateTime::currentDateTime();
    record.appOpen = true;
    startTask(QStringLiteral("trusted contacts"), setup_.trusted->remember(std::move(record)));
}

Participant& SessionController::participantFor(const QString& id) {
    if (Participant* known = seating_.find(id)) return *known;
    seating_.put(Participant{.id = id});
    return *seating_.find(id);
}

const std::vector<char>& SessionController::presenceOf(const Participant& peer) {
    auto known = peerPresence_.find(peer.id);
    if (known != peerPresence_.end()) return *known;
    return *peerPresence_.insert(peer.id, ownIndex_.presenceIn(peer.hashes.value_or(QSet<QString>())));
}

void SessionController::recomputeSoon() {
    if (recomputeDue_) return;
    recomputeDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (recomputeDue_) recompute();
        },
        Qt::QueuedConnection);
}

void SessionController::recompute() {
    recomputeDue_ = false;
    // Each peer's digests are looked up once, when they come: the comparison then only reads
    // which own digests each peer has.
    std::vector<std::vector<char>> presence;
    QList<QMap<QString, QString>> labels;
    QList<PeerSummary> peers;
    for (const Participant& peer : seating_.all()) {
        if (!peer.isReady()) continue;
        presence.push_back(presenceOf(peer));
        labels.append(peer.labels);
        peers.append(PeerSummary{.name = peer.name, .seat = seatFor(peer.id)});
    }
    if (peers.isEmpty() && !result_) return;
    ++comparisons_;
    result_ = MatchResult{.mutual = ContactMatcher::intersect(ownIndex_, presence, labels), .peers = std::move(peers)};
    set(SessionPhase::live);
    maybeSendLabels(presence);
    keepMutualHistory();
    if (!closed_ && !firstResult_->isCompleted()) firstResult_->complete(*result_);
}

void SessionController::maybeSendLabels(const std::vector<std::vector<char>>& presence) {
    if (!shareNames_) return;
    const QMap<QString, QString> labels = ContactMatcher::labelsForMutual(ownIndex_, presence);
    if (labels.keys() == lastLabels_.keys()) return;
    lastLabels_ = labels;
    broadcast(SessionFrame::Labels{.from = ownSeat_, .labels = labels}, QString());
}

QStringList SessionController::ownDigestList() const {
    QStringList digests;
    digests.reserve(ownDigests_.size());
    for (const auto& [digest, number] : ownDigests_) digests.append(digest);
    return digests;
}

std::optional<QString> SessionController::nameForDigest(const QString& digest) const {
    for (const auto& [own, number] : ownDigests_)
        if (own == digest) {
            auto owner = owners_.constFind(number);
            if (owner != owners_.cend()) return owner->name;
        }
    return std::nullopt;
}

std::optional<ContactEntry> SessionController::contactFor(const QString& number) const {
    const std::optional<QString> normal = PhoneNormalizer(countryCode_).normalize(number);
    if (!normal) return std::nullopt;
    auto owner = owners_.constFind(*normal);
    if (owner == owners_.cend()) return std::nullopt;
    return *owner;
}

void SessionController::toggleHiddenSeat(int seat) {
    QSet<int> seats = hiddenSeats_.value();
    if (!seats.remove(seat)) seats.insert(seat);
    hiddenSeats_.setValue(std::move(seats));
}

QCoro::Task<> SessionController::loadContacts() {
    QList<ContactEntry> entries;
    if (QPointer<ContactsCache> cache = setup_.contactsCache) {
        if (!cache->index()) set(SessionPhase::loadingContacts, readingContacts);
        std::optional<QString> unavailable;
        try {
            auto loading = guarded(this, cache->load(countryCode_));
            SharedContactsIndex index = co_await loading;
            if (index) entries = index->entries();
        } catch (const ContactsUnavailable& error) {
            unavailable = error.message();
        }
        auto asking = guarded(this, accountEntries());
        const QList<ContactEntry> extra = co_await asking;
        if (!extra.isEmpty()) entries = merged(entries, extra, QStringLiteral("account-"));
        if (entries.isEmpty()) throw PairingException(unavailable.value_or(noNumbersSentence));
    } else {
        set(SessionPhase::loadingContacts, readingContacts);
        auto source = std::make_shared<VCardContactsRepository>();
        auto picking = guarded(this, fillSource(setup_.contactsFile, source));
        if (!co_await picking) throw PairingException(ContactsUnavailable::pickAFile);
        auto reading = guarded(this, readSource(source, PhoneNormalizer(countryCode_)));
        entries = co_await reading;
        if (entries.isEmpty())
            throw PairingException(source->holdsServerList() ? ContactsUnavailable::noNumbersInBackup
                                                             : ContactsUnavailable::noNumbersInFile);
    }
    ownEntries_ = std::move(entries);
    prepareDigests(code_ ? code_->salt : QString());
}

QCoro::Task<QList<ContactEntry>> SessionController::accountEntries() {
    if (!setup_.accountContacts) co_return QList<ContactEntry>();
    try {
        auto asking = guarded(this, setup_.accountContacts());
        QList<ContactEntry> entries = co_await asking;
        co_return entries;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("account contacts: ") + velto::errorText(std::current_exception()));
        co_return QList<ContactEntry>();
    }
}

QList<ContactEntry> SessionController::merged(const QList<ContactEntry>& entries, const QList<ContactEntry>& extra,
                                             const QString& idPrefix) {
    QSet<QString> known;
    for (const ContactEntry& entry : entries)
        for (const QString& number : entry.numbers) known.insert(number);
    QList<ContactEntry> result = entries;
    for (const ContactEntry& entry : extra) {
        const bool allKnown = std::all_of(entry.numbers.cbegin(), entry.numbers.cend(),
                                          [&](const QString& number) { return known.contains(number); });
        if (allKnown) continue;
        ContactEntry copy = entry;
        if (!copy.id.isEmpty()) copy.id = idPrefix + copy.id;
        result.append(std::move(copy));
    }
    return result;
}

void SessionController::prepareDigests(const QString& salt) {
    const ContactHasher hasher(ContactHasher::decodeSalt(salt));
    owners_.clear();
    QStringList numbers;
    for (const ContactEntry& entry : ownEntries_)
        for (const QString& number : entry.numbers)
            if (!owners_.contains(number)) {
                owners_.insert(number, entry);
                numbers.append(number);
            }
    ownDigests_ = hasher.digestAll(numbers);
    ownIndex_ = OwnIndex(ownDigests_, owners_);
    peerPresence_.clear();
}

QCoro::Task<std::optional<int>> SessionController::useVcfFile() {
    if (!code_) co_return std::nullopt;
    auto source = std::make_shared<VCardContactsRepository>();
    auto picking = guarded(this, fillSource(nullptr, source));
    if (!co_await picking) co_return std::nullopt;
    auto reading = guarded(this, readRaw(source));
    const QList<RawContact> raw = co_await reading;
    const QList<ContactEntry> entries = ContactsRepository::normalize(raw, PhoneNormalizer(countryCode_));
    if (entries.isEmpty()) throw PairingException(ContactsUnavailable::noNumbersInFile);
    if (setup_.contactsCache) setup_.contactsCache->addContacts(raw);
    ++fileCounter_;
    ownEntries_ = merged(ownEntries_, entries, QStringLiteral("file") + QString::number(fileCounter_) + u'-');
    prepareDigests(code_->salt);
    lastLabels_.clear();
    broadcast(SessionFrame::Digest{.from = ownSeat_, .hashes = ownDigestList()}, QString());
    recompute();
    emit changed();
    co_return int(entries.size());
}

void SessionController::tell(const QString& seat, const SessionFrame& frame) {
    const QString target = role_ == SessionRole::hub ? seat : Seating::hubSeat;
    if (auto link = links_.value(target)) link->send(frame.wire());
}

void SessionController::broadcast(const SessionFrame& frame, const QString& except) {
    const WireMessage wire = frame.wire();
    for (auto it = links_.cbegin(); it != links_.cend(); ++it)
        if (it.key() != except) it.value()->send(wire);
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
    broadcast(SessionFrame::Leave{seat}, seat);
    recompute();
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
    std::unique_ptr<RelayHostSession> relay = relay_.takeSession();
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
    if (relay) {
        auto closing = relay->dispose();
        co_await closing;
    }
}

void SessionController::dispose() {
    if (closed_) return;
    closed_ = true;
    firstResult_->fail(std::make_exception_ptr(PairingException(closedSentence)));
    startTask(QStringLiteral("session leave"), leave());
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace velto
