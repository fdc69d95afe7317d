/*
 * Opens and serves the links of one session, from either end. As hub, runHubLink seals a guest's
 * link, waits for its hello, lets admit seat it and reads frames until the link fails; as member,
 * runMemberLink does the same towards the host. Frames go through handleFromPeer, which cuts long
 * texts and lets the hub pass them on, and then take, which hands them to a part or a seating
 * handler. The read loops end by exception, which endHubRun or endMemberRun reports. attach must
 * come before a link runs, because the handlers dereference parts_.
 */
#include "session_share/src/services/session/session_run.h"

#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/wire_reader.h"
#include "session_share/src/services/session/stream_queue.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <chrono>
#include <utility>

namespace velto {

namespace {

// A seat as a member's card introduces it.
Participant participantFrom(const MemberInfo& entry) {
    // device, hashes and labels are left at their defaults, so a member seated from a card starts
    // with nothing to compare.
    return Participant{.id = entry.id,
                       .remember = entry.remember,
                       .userId = entry.userId,
                       .accountDevice = entry.accountDevice,
                       .name = entry.name,
                       .shareNames = entry.shareNames};
}

const QString sessionEnded = QStringLiteral("Session ended");
// How long each side waits for the other's first frame.
constexpr std::chrono::seconds helloWait{30};
constexpr std::chrono::seconds welcomeWait{30};

}  // namespace

SessionRun::SessionRun(QObject* owner, SessionLinks& links, SessionRunHost& host, Setup setup)
    : owner_(owner),
      links_(links),
      host_(host),
      setup_(std::move(setup)) {}

// A member's own seat stays as it was until the welcome names it.
void SessionRun::begin(SessionRole role) {
    role_ = role;
    if (role == SessionRole::hub) ownSeat_ = Seating::hubSeat;
}

// Role, own seat and the sharing choices keep their values, and links are not touched. Clearing
// endText_ matters because the endings fill it only when it is empty.
void SessionRun::reset() {
    seating_.clear();
    ended_ = false;
    endText_.clear();
}

void SessionRun::acceptGuest(std::unique_ptr<PeerLink> raw) {
    startTask(QStringLiteral("session hub link"), runHubLink(std::move(raw)));
}

void SessionRun::wentQuiet(const QString& seat) {
    if (isHub())
        dropSilentParticipant(seat);
    else
        hostWentQuiet();
}

// The read loop has no exit of its own, so a bye, a late welcome and a broken link all arrive
// after it as the failure in ran.
QCoro::Task<> SessionRun::runMemberLink(std::unique_ptr<PeerLink> raw, SessionPayload code) {
    role_ = SessionRole::member;
    // Both live outside the inner task so the cleanup can reach them after a failure at any step;
    // they are still null when sealing failed.
    std::shared_ptr<SecurePeerLink> link;
    std::unique_ptr<StreamQueue> queue;
    auto running = attempt([&]() -> QCoro::Task<> {
        auto sealing = guarded(owner_, SecurePeerLink::asMember(std::move(raw), code.sessionKey));
        link = co_await sealing;
        links_.add(Seating::hubSeat, link);
        queue = std::make_unique<StreamQueue>(*link);
        const SessionAccountIds ids = host_.accountIds();
        link->send(WireMessage::hello(code.token, setup_.name, shareNames_, remember_, setup_.deviceId, QString(),
                                      ids.userId, ids.accountDevice));
        auto welcoming = guarded(owner_, withTimeLimit(queue->expect(WireType::welcome),
                                                     std::chrono::milliseconds(welcomeWait)));
        // std::get throws when the decoded frame is not a Welcome, which ends the run like a
        // failed link.
        const auto welcome = std::get<SessionFrame::Welcome>(SessionFrame::decode(co_await welcoming).kind);
        // Set before the member loops and the digest, which depend on it: the loops skip the own
        // entry, and the digest is sent under this seat.
        ownSeat_ = welcome.id.isEmpty() ? QStringLiteral("me") : welcome.id;
        for (const MemberInfo& entry : welcome.members) {
            // Someone already seated is kept, so a fuller record is not replaced by a bare card.
            if (entry.id == ownSeat_ || seating_.find(entry.id)) continue;
            seating_.put(participantFrom(entry));
        }
        for (const MemberInfo& entry : welcome.members)
            if (entry.id != ownSeat_) parts_->friendships.offerFriendship(entry.id);
        host_.showRunPhase(SessionPhase::exchanging,
            QStringLiteral("Comparing with ") + welcome.name + QStringLiteral(" — nothing readable is sent"));
        links_.pinger().answered(Seating::hubSeat);
        links_.pinger().start();
        link->send(WireMessage::digest(parts_->contacts.ownDigestList(), ownSeat_));
        for (;;) {
            auto taking = guarded(owner_, queue->next());
            WireMessage frame = co_await taking;
            const WireReader read(frame);
            // At a member the sender is the seat the frame names, because the host passes on other
            // guests' frames over this one link.
            const QString sender = read.has("from") ? read.from() : QString();
            handleFromPeer(SessionFrame::decode(frame), false, sender);
        }
    });
    const Attempt<> ran = co_await running;
    // The ending is reported before the link is closed, so the screens do not wait for close to
    // finish.
    endMemberRun(ran.failure());
    if (queue) queue->cancel();
    if (link) {
        // hostWentQuiet may have dropped this link already, so the host's entry is removed only
        // while it is still this run's.
        if (links_.holds(Seating::hubSeat, link)) links_.remove(Seating::hubSeat);
        auto closing = link->close();
        co_await closing;
    }
}

void SessionRun::endMemberRun(std::exception_ptr error) {
    if (host_.isClosed()) return;
    ended_ = true;
    const QString sentence = host_.describe(error);
    // A reason set earlier by handleBye or hostWentQuiet wins over the described error.
    if (endText_.isEmpty()) endText_ = sentence;
    // A session that has a result stays in the live phase with an ended line; only one without a
    // result fails.
    if (parts_->contacts.hasResult())
        host_.showRunPhase(SessionPhase::live, sessionEnded);
    else
        host_.fail(sentence);
}

QCoro::Task<> SessionRun::runHubLink(std::unique_ptr<PeerLink> raw) {
    auto sealing = attempt([&] {
        const std::optional<SessionPayload> code = host_.sessionCode();
        return guarded(owner_, SecurePeerLink::asHub(std::move(raw), code ? code->sessionKey : QString()));
    });
    Attempt<std::unique_ptr<SecurePeerLink>> sealed = co_await sealing;
    if (!sealed) {
        const QString sentence = host_.describe(sealed.failure());
        debugLine(QStringLiteral("session: a guest's link did not seal: ") + sentence);
        // Matches the opening words of the sentence from describe, so rewording it there would
        // silently stop this notice.
        if (sentence.startsWith(QStringLiteral("A device with an older")))
            host_.notice(
                QStringLiteral("Someone with an older Velto app tried to join. They need to update it first."));
        co_return;
    }

    const std::shared_ptr<SecurePeerLink> link = std::move(*sealed);
    StreamQueue queue(*link);
    // admit fills this through a reference, and endHubRun needs it after a failure to tell a
    // seated guest from one that never got in.
    QString seat;
    auto serving = attempt([&]() -> QCoro::Task<> {
        auto greeting =
            guarded(owner_, withTimeLimit(queue.expect(WireType::hello), std::chrono::milliseconds(helloWait)));
        const auto hello = std::get<SessionFrame::Hello>(SessionFrame::decode(co_await greeting).kind);
        admit(hello, link, seat);
        // A refused guest leaves admit without a seat, so the loop is skipped, serving succeeds,
        // endHubRun is not called and the link closes after the bye.
        while (!seat.isEmpty()) {
            auto taking = guarded(owner_, queue.next());
            WireMessage frame = co_await taking;
            // The sender is the seat admit gave this link, not a seat named in the frame.
            handleFromPeer(SessionFrame::decode(frame), true, seat);
        }
    });
    if (const Attempt<> served = co_await serving; !served) endHubRun(seat, link, served.failure());
    queue.cancel();
    auto closing = link->close();
    co_await closing;
}

// Checks the token, then room, then whether the device is already present; each refusal sends a
// bye and leaves seat empty. A guest who passes gets the welcome before any other frame, because
// the member side waits for it before reading on.
void SessionRun::admit(const SessionFrame::Hello& hello, const std::shared_ptr<SecurePeerLink>& link,
                              QString& seat) {
    const QString token = hello.token;
    const QString name = hello.name.left(nameLimit);
    const std::optional<SessionPayload> code = host_.sessionCode();
    // A retired token still admits, so a guest with an earlier code can join as long as the
    // session has a code now.
    if (!code || (token != code->token && !links_.isRetired(token))) {
        link->send(WireMessage::bye(tokenMismatch));
    } else if (seating_.isFull()) {
        link->send(WireMessage::bye(sessionFull));
        const QString text = name + QStringLiteral(" could not join — session is full");
        host_.showRunEvent(text);
        host_.notice(text);
    } else if (const Participant* same = seating_.findDevice(hello.device); same && same->present) {
        link->send(WireMessage::bye(alreadyPresent));
    } else {
        // Noted now, because same points into the seating, which put changes below.
        const bool returning = same != nullptr;
        // A known device gets its old seat back; members who already have that id then show the
        // guest as back rather than joined.
        seat = returning ? same->id : seating_.takeNewSeat();
        Participant guest{.id = seat,
                          .remember = hello.remember,
                          .userId = hello.userId,
                          .accountDevice = hello.accountDevice,
                          .device = hello.device,
                          .name = name,
                          .shareNames = hello.shareNames};
        link->send(WireMessage::welcome(seat, setup_.name, shareNames_, remember_, welcomeMembers(seat)));
        // Sent before any later frame of the guest is read, so the others know the seat by the
        // time its digest is passed on.
        broadcast(SessionFrame::Member{MemberInfo{.id = seat,
                                                  .name = name,
                                                  .shareNames = guest.shareNames,
                                                  .remember = guest.remember,
                                                  .userId = guest.userId,
                                                  .accountDevice = guest.accountDevice}},
                  seat);
        seating_.put(guest);
        links_.add(seat, link);
        parts_->friendships.offerFriendship(seat);
        links_.pinger().answered(seat);
        links_.pinger().start();
        const QString text = name + (returning ? QStringLiteral(" is back") : QStringLiteral(" joined"));
        // The new record carries no hashes, so the matches are worked out again before hasResult
        // is asked for the phase.
        if (returning) parts_->contacts.recompute();
        host_.showRunPhase(parts_->contacts.hasResult() ? SessionPhase::live : SessionPhase::exchanging, text);
        host_.notice(text);
        link->send(WireMessage::digest(parts_->contacts.ownDigestList(), Seating::hubSeat));
        // Replays what the host holds from the other present guests, each under its own seat,
        // since the newcomer was not there to hear it.
        for (const Participant& other : seating_.present()) {
            if (other.id == seat) continue;
            if (other.hashes) link->send(WireMessage::digest(other.hashes->values(), other.id));
            if (!other.labels.isEmpty()) link->send(WireMessage::labels(other.labels, other.id));
        }
        // A newcomer who adds no mutual contact would otherwise never hear the host's names.
        if (!parts_->contacts.lastLabels().isEmpty())
            link->send(WireMessage::labels(parts_->contacts.lastLabels(), Seating::hubSeat));
    }
}

void SessionRun::endHubRun(const QString& seat, const std::shared_ptr<SecurePeerLink>& link,
                                  std::exception_ptr error) {
    if (host_.isClosed()) return;
    // The link failed before a seat was given, for example when no hello came within 30 seconds.
    // That fails the session only when there is no result and nobody is seated; with one guest
    // seated it is ignored.
    if (seat.isEmpty()) {
        if (!parts_->contacts.hasResult() && seating_.isEmpty()) host_.fail(host_.describe(error));
        return;
    }
    // A seat whose link was dropped or taken over by a newer run is no longer this run's.
    if (!links_.holds(seat, link)) return;
    links_.remove(seat);
    links_.pinger().forget(seat);
    Participant* guest = seating_.find(seat);
    if (!guest || !guest->present) return;
    // The record stays in the seating, only marked absent, so admit can find the device again and
    // return the same seat.
    guest->present = false;
    broadcast(SessionFrame::Leave{seat}, seat);
    parts_->contacts.recompute();
    const QString text = (guest->name.isEmpty() ? Participant::unknownName : guest->name) + QStringLiteral(" left");
    host_.showRunEvent(text);
    host_.notice(text);
}

// Cutting comes first, so the same bound holds for what the host passes on and what it takes
// itself: a 400-character poke leaves here with 280. When passOn returns true, the host does not
// take the frame.
void SessionRun::handleFromPeer(const SessionFrame& incoming, bool atHub, const QString& sender) {
    // Texts longer than any this app sends are cut before they are shown or passed on.
    const SessionFrame frame = std::visit(
        FrameCases{
            [](const SessionFrame::Message& f) { return SessionFrame(SessionPokes::bounded(f)); },
            [](const SessionFrame::FriendRequest& f) { return SessionFrame(SessionFriendships::bounded(f)); },
            [&](const auto&) { return incoming; },
        },
        incoming.kind);
    if (atHub && links_.passOn(frame, sender)) return;
    take(frame, atHub, sender);
}

void SessionRun::take(const SessionFrame& frame, bool atHub, const QString& sender) {
    using F = SessionFrame;
    // The far end of this link. At a member it can differ from sender: a frame from another guest
    // names that guest but came over the host's link. Pings are answered to this seat, and pongs
    // are counted for it.
    const QString seat = atHub ? sender : Seating::hubSeat;
    std::visit(
        FrameCases{
            // The link's own frames, and the ones that open it, are read before this.
            [](const F::Keyx&) {}, [](const F::Sealed&) {}, [](const F::Hello&) {}, [](const F::Welcome&) {},
            // Only the host tells who is in the session: a guest cannot speak for another seat.
            [&](const F::Member& f) {
                if (!atHub) handleMember(f.info);
            },
            [&](const F::Digest& f) { parts_->contacts.take(f, atHub, sender); },
            [&](const F::Labels& f) { parts_->contacts.take(f, atHub, sender); },
            [&](const F::Card& f) { parts_->contacts.take(f, atHub, sender); },
            [&](const F::SharedContact& f) { parts_->shared.take(f, sender); },
            [&](const F::FriendRequest& f) { parts_->friendships.take(f, sender); },
            [&](const F::FriendReply& f) { parts_->friendships.take(f, sender); },
            [&](const F::FriendOffer& f) { parts_->friendships.take(f, sender); },
            [&](const F::Message& f) { parts_->pokes.take(f, sender); },
            [&](const F::MessageQueued& f) { parts_->pokes.take(f, sender); },
            [&](const F::MessageDrop& f) { parts_->pokes.take(f, sender); },
            // The host asks and announces; only guests answer.
            [&](const F::Ask& f) {
                if (!atHub) parts_->story.take(f, sender);
            },
            [&](const F::AskReply& f) {
                if (atHub) parts_->story.take(f, sender);
            },
            [&](const F::Announce& f) {
                if (!atHub) parts_->story.take(f);
            },
            [&](const F::Ping&) { tell(seat, F::Pong{}); },
            [&](const F::Pong&) { links_.pinger().answered(seat); },
            [&](const F::Rename& f) { handleRename(f, atHub, sender); },
            [&](const F::Leave& f) {
                // The host ignores a Leave; there a guest counts as gone when its link fails or
                // falls silent.
                if (!atHub) handleLeave(f.id);
            },
            [&](const F::Bye& f) { handleBye(f.reason.value_or(QString()), atHub); },
        },
        frame.kind);
}

// Throws to break out of the read loop. At the hub that ends just the one guest's run; at a member
// the sentence is stored in endText_ first, so endMemberRun does not replace it.
void SessionRun::handleBye(const QString& reason, bool atHub) {
    if (!atHub && endText_.isEmpty())
        endText_ = reason.isEmpty() ? QStringLiteral("The host ended the session.")
                                    : QStringLiteral("The host ended the session: ") + reason;
    // chopped(1) takes off the last character of endedText so that a colon and the reason can
    // follow.
    throw PairingException(reason.isEmpty() ? StreamQueue::endedText
                                            : StreamQueue::endedText.chopped(1) + QStringLiteral(": ") + reason);
}

void SessionRun::handleMember(MemberInfo entry) {
    if (entry.id == ownSeat_) return;
    entry.name = entry.name.left(nameLimit);
    QString text;
    if (Participant* known = seating_.find(entry.id)) {
        known->name = entry.name;
        known->remember = entry.remember;
        known->userId = entry.userId;
        known->accountDevice = entry.accountDevice;
        known->present = true;
        // Old hashes and labels go before recompute, or the returning member would be matched on
        // data from its last stay.
        known->hashes.reset();
        parts_->contacts.forget(entry.id);
        known->labels.clear();
        parts_->contacts.recompute();
        text = entry.name + QStringLiteral(" is back");
    } else {
        seating_.put(participantFrom(entry));
        text = entry.name + QStringLiteral(" joined");
    }
    host_.showRunEvent(text);
    host_.notice(text);
}

// Unknown seats are ignored. A known one is kept and marked absent, so a later Member frame for
// the same id reads as a return.
void SessionRun::handleLeave(const QString& seat) {
    Participant* gone = seating_.find(seat);
    if (!gone) return;
    gone->present = false;
    const QString text = gone->name + QStringLiteral(" left");
    parts_->contacts.recompute();
    host_.showRunEvent(text);
    host_.notice(text);
}

// The host sends the trimmed and cut name on under the sender's seat; members run this same method
// with atHub false, so it goes no further. A blank name or an unseated sender changes nothing.
void SessionRun::handleRename(const SessionFrame::Rename& frame, bool atHub, const QString& sender) {
    Participant* peer = seating_.find(sender);
    const QString name = frame.name.trimmed().left(nameLimit);
    if (!peer || name.isEmpty()) return;
    peer->name = name;
    if (atHub) broadcast(SessionFrame::Rename{.name = name, .from = sender}, sender);
    parts_->contacts.recompute();
    host_.redrawRun();
}

// Built anew for each welcome, so it carries the account ids and sharing choices of that moment.
MemberInfo SessionRun::ownEntry() const {
    const SessionAccountIds ids = host_.accountIds();
    return MemberInfo{.id = Seating::hubSeat,
                      .name = setup_.name,
                      .shareNames = shareNames_,
                      .remember = remember_,
                      .userId = ids.userId,
                      .accountDevice = ids.accountDevice};
}

// The host comes first, from ownEntry, then the present guests; except keeps the newcomer out of
// its own list.
QList<MemberInfo> SessionRun::welcomeMembers(const QString& except) const {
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

// The guest is marked absent and its link dropped before anything is announced. When the link's
// own run then fails, endHubRun finds the seat no longer its own and does not announce a second
// leave.
void SessionRun::dropSilentParticipant(const QString& seat) {
    Participant* guest = seating_.find(seat);
    if (guest) guest->present = false;
    links_.drop(seat);
    broadcast(SessionFrame::Leave{seat}, seat);
    parts_->contacts.recompute();
    const QString name = guest && !guest->name.isEmpty() ? guest->name : Participant::unknownName;
    host_.showRunEvent(name + QStringLiteral(" stopped responding"));
    host_.notice(name + QStringLiteral(" left"));
}

// endText_ is set before the link is dropped, because endMemberRun, reached once the member's run
// fails, keeps a text that is already there.
void SessionRun::hostWentQuiet() {
    links_.pinger().stop();
    ended_ = true;
    if (endText_.isEmpty()) endText_ = QStringLiteral("Lost the connection to the host.");
    links_.drop(Seating::hubSeat);
    host_.showRunEvent(sessionEnded);
}

}  // namespace velto
