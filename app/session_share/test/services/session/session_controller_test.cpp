/*
 * Runs hosts and guests against each other in one process, on virtual time, and checks seats,
 * refusals, pings, results and endings. Most tests go through InMemorySession, which connects real
 * controllers over in-memory wires; ScriptedHub instead lets a test speak the hub's side frame by
 * frame. Frames and timers move only when a test settles the loop or advances the clock, so an
 * expectation has to come after one of these steps. The notices are kept per controller, in the
 * order they were given.
 */
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"
#include "link_test_support.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/relay_refusal.h"
#include "session_share/src/models/wire_reader.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace velto {
namespace {

using testing_support::waitOnEvents;
using testing_support::watch;
using test::MemoryPeerLink;
using testing_support::InMemorySession;
using testing_support::answerAddress;
using testing_support::vcfSource;
using namespace std::chrono_literals;

// Holds the contact read open until the test completes the shared object, then fills the source.
// The coroutine keeps its own shared_ptr, so the completion stays alive for as long as something
// waits on it.
QCoro::Task<bool> waitThenFill(std::shared_ptr<Completion<>> contacts, VCardContactsRepository& source) {
    auto waiting = contacts->wait();
    co_await waiting;
    source.usePickedText(InMemorySession::defaultCard);
    co_return true;
}

// Writes each seat as id and name, such as "p1 Ana", in list order. Someone who has left stays in
// the list, so presentOnly is needed to see who is still there.
QStringList seatsOf(const QList<Participant>& participants, bool presentOnly = false) {
    QStringList seats;
    for (const Participant& participant : participants)
        if (!presentOnly || participant.present) seats.append(participant.id + QStringLiteral(" ") + participant.name);
    return seats;
}

// Checks both ends of the same joins: seats are numbered from p1 in order of joining, and no guest
// finds itself in its own list of participants.
TEST(SessionController, HostSeatsTwoGuestsInOrderOfJoining) {
    InMemorySession session;
    EXPECT_EQ(session.host->phase(), SessionPhase::waitingForPeer);
    EXPECT_EQ(session.host->detailText(), QStringLiteral("Waiting for someone to scan"));
    ASSERT_TRUE(session.host->code());
    // No relay answers these tests, so the code says the host is not on it.
    EXPECT_FALSE(session.host->code()->relay);

    SessionController& ana = session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    SessionController& ben = session.join(QStringLiteral("Ben"), QStringLiteral("dev-b"));

    EXPECT_EQ(seatsOf(session.host->participants()), (QStringList{"p1 Ana", "p2 Ben"}));
    // Each guest's digest gives the host a result: the session is live.
    EXPECT_EQ(session.host->phase(), SessionPhase::live);
    EXPECT_EQ(session.notices[session.host.get()], (QStringList{"Ana joined", "Ben joined"}));

    EXPECT_EQ(ana.ownSeatId(), QStringLiteral("p1"));
    EXPECT_EQ(ana.mySeat(), 1);
    EXPECT_EQ(ben.ownSeatId(), QStringLiteral("p2"));
    EXPECT_EQ(ben.phase(), SessionPhase::live);
    // The welcome names everyone already present: the host, and Ana for Ben; Ana learns of Ben
    // from the host's member frame.
    EXPECT_EQ(seatsOf(ana.participants()), (QStringList{"hub Hosty", "p2 Ben"}));
    EXPECT_EQ(seatsOf(ben.participants()), (QStringList{"hub Hosty", "p1 Ana"}));
}

// A seat belongs to the device id, not to the name. While dev-a is present a second join with that
// id is turned away, and once it has left the same id gets p1 back, without a new seat p3.
TEST(SessionController, ReturningDeviceKeepsItsSeatAndAPresentOneIsRefused) {
    InMemorySession session;
    session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    session.join(QStringLiteral("Ben"), QStringLiteral("dev-b"));

    SessionController& twin = session.join(QStringLiteral("Ana again"), QStringLiteral("dev-a"));
    EXPECT_EQ(twin.phase(), SessionPhase::failed);
    EXPECT_EQ(twin.errorText(), QStringLiteral("The other device ended the session: this phone is already in the session"));
    // A refused twin leaves the host's notices as they were, so the people in the session hear
    // nothing of it.
    EXPECT_EQ(session.notices[session.host.get()], (QStringList{"Ana joined", "Ben joined"}));

    // Disposing the guest stands for a device that leaves. Its seat is kept but marked absent,
    // which is why only the filtered list gets shorter.
    session.guests[0]->dispose();
    session.settle();
    EXPECT_EQ(seatsOf(session.host->participants(), true), (QStringList{"p2 Ben"}));
    EXPECT_EQ(session.host->detailText(), QStringLiteral("Ana left"));

    SessionController& back = session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    EXPECT_EQ(back.ownSeatId(), QStringLiteral("p1"));
    EXPECT_EQ(seatsOf(session.host->participants()), (QStringList{"p1 Ana", "p2 Ben"}));
    // Skips the two joined notices from the start. A return is worded differently from a first
    // join.
    EXPECT_EQ(session.notices[session.host.get()].mid(2), (QStringList{"Ana left", "Ana is back"}));
}

// Eleven guests fill a session. The seat is checked on every pass, so a wrong number stops the
// test at the guest where it first appears.
TEST(SessionController, EleventhGuestIsAdmittedAndTheTwelfthRefused) {
    InMemorySession session;
    for (int n = 1; n <= 11; ++n) {
        SessionController& guest = session.join(QStringLiteral("G%1").arg(n), QStringLiteral("dev-%1").arg(n));
        ASSERT_EQ(guest.ownSeatId(), QStringLiteral("p%1").arg(n));
    }
    EXPECT_TRUE(session.host->isFull());

    // Unlike a wrong token, a full session is told to both sides: the guest gets the reason and
    // the host sees who was turned away. The list of participants stays at eleven.
    SessionController& zed = session.join(QStringLiteral("Zed"), QStringLiteral("dev-z"));
    EXPECT_EQ(zed.errorText(), QStringLiteral("The other device ended the session: this session is full"));
    EXPECT_EQ(session.host->detailText(), QStringLiteral("Zed could not join — session is full"));
    EXPECT_EQ(session.notices[session.host.get()].last(), QStringLiteral("Zed could not join — session is full"));
    EXPECT_EQ(session.host->participants().size(), 11);
}

TEST(SessionController, WrongTokenIsRefusedWithoutAWordOnTheHost) {
    InMemorySession session;
    // Only the token differs from the real code. The session key is still right, so the guest gets
    // far enough to be told the reason for its refusal.
    SessionPayload forged = session.host->code()->copyWith({.token = QStringLiteral("ZZZZZZZZ")});
    SessionController& guest = session.join(QStringLiteral("Eve"), QStringLiteral("dev-e"), forged);
    EXPECT_EQ(guest.phase(), SessionPhase::failed);
    EXPECT_EQ(guest.errorText(), QStringLiteral("The other device ended the session: token mismatch"));
    EXPECT_EQ(session.host->phase(), SessionPhase::waitingForPeer);
    EXPECT_EQ(session.host->detailText(), QStringLiteral("Waiting for someone to scan"));
    EXPECT_TRUE(session.host->participants().isEmpty());
    // Nothing about the attempt shows on the host, neither in the phase and detail text nor in the
    // participants and notices.
    EXPECT_TRUE(session.notices[session.host.get()].isEmpty());
}

// A connection that never says hello ends the session only when there is nobody to keep it going.
// Each pass builds a fresh session, so the failed one cannot colour the other.
TEST(SessionController, NoHelloFailsTheSessionOnlyWhileNobodyJoined) {
    for (const bool someoneJoined : {false, true}) {
        InMemorySession session;
        if (someoneJoined) session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
        auto [guestEnd, hubEnd] = MemoryPeerLink::pair();
        session.host->acceptGuest(std::move(hubEnd));
        // The test seals the guest's end itself but sends no frame over it. Sealing must succeed,
        // as checked below, so that the hello is the only thing the host still waits for.
        auto silent = watch(SecurePeerLink::asMember(std::move(guestEnd), session.host->code()->sessionKey));
        session.settle();
        ASSERT_TRUE(silent->value);
        // After 31 seconds the wait for a hello has run out in both cases; what differs is whether
        // Ana is there to keep the session live.
        session.advance(31s);
        if (someoneJoined) {
            EXPECT_EQ(session.host->phase(), SessionPhase::live);
            EXPECT_EQ(session.host->errorText(), QString());
        } else {
            EXPECT_EQ(session.host->phase(), SessionPhase::failed);
            EXPECT_EQ(session.host->errorText(), SessionController::timeoutSentence);
        }
    }
}

// Someone may still hold a code with the previous token, so a token handed to retireToken goes on
// opening the door next to the current one.
TEST(SessionController, RetiredTokenIsStillAdmitted) {
    InMemorySession session;
    SessionPayload older = session.host->code()->copyWith({.token = QStringLiteral("OLDTOKEN")});
    session.host->retireToken(QStringLiteral("OLDTOKEN"));
    EXPECT_EQ(session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"), older).ownSeatId(), QStringLiteral("p1"));
}

TEST(SessionController, CodeWithoutSessionKeyFailsBeforeDialing) {
    InMemorySession session;
    SessionPayload old = *session.host->code();
    old.sessionKey.clear();
    SessionController& guest = session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"), old);
    EXPECT_EQ(guest.phase(), SessionPhase::failed);
    EXPECT_EQ(guest.errorText(), SessionController::olderCodeSentence);
    // The count of dials shows that the code was rejected on its content, before a connection was
    // tried.
    EXPECT_EQ(session.dials, 0);
}

// One row of the ping table. The flag decides whether the guest's side of the wire goes quiet
// after it has joined.
struct PingCase {
    const char* name;
    bool guestSilent;
};

class SessionPings : public ::testing::TestWithParam<PingCase> {};

TEST_P(SessionPings, SilentPeersAreDroppedOnTheFourthTick) {
    const PingCase& c = GetParam();
    InMemorySession session;
    SessionController& ana = session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    // Set only after the join, so that the greeting and the digests have passed and the guest
    // holds a seat that can be lost.
    session.wires[0]->guestSilent = c.guestSilent;

    session.advance(35s);  // three ticks: nobody is dropped yet
    EXPECT_TRUE(session.host->participants()[0].present);
    EXPECT_FALSE(ana.isEnded());

    // This brings the clock to 45 seconds. With a tick every ten seconds the fourth falls at 40,
    // between the two checks.
    session.advance(10s);
    if (c.guestSilent) {
        EXPECT_FALSE(session.host->participants()[0].present);
        EXPECT_EQ(session.host->detailText(), QStringLiteral("Ana stopped responding"));
        EXPECT_EQ(session.notices[session.host.get()].last(), QStringLiteral("Ana left"));
        // The drop may be noticed in more than one way, but the others must be told only once.
        EXPECT_EQ(session.notices[session.host.get()].count(QStringLiteral("Ana left")), 1);
    }
    if (!c.guestSilent) {
        // An answering guest is watched for another minute, 105 seconds in all, to show that its
        // replies keep resetting the count and do not merely delay the drop.
        session.advance(60s);
        EXPECT_TRUE(session.host->participants()[0].present);
        EXPECT_EQ(ana.phase(), SessionPhase::live);
        EXPECT_FALSE(ana.isEnded());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SessionPings,
                         ::testing::Values(PingCase{"answering", false}, PingCase{"guestSilent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hub played by the test, over an in-memory pair sealed on its side by the test.
struct ScriptedHub {
    VirtualTime time;
    std::unique_ptr<SessionController> guest;
    std::unique_ptr<SecurePeerLink> hub;
    std::unique_ptr<testing_support::LinkRecord> heard;

    ScriptedHub() {
        auto [guestEnd, hubEnd] = MemoryPeerLink::pair();
        const QString key = SessionHandshake::newSessionKey();
        // Sealing needs both ends to take part, so it is only started here and finishes once the
        // guest has joined and the loop has been settled.
        auto sealing = watch(SecurePeerLink::asHub(std::move(hubEnd), key));
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Ana");
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        // The link can only be moved, so a shared_ptr around it keeps the lambda copyable. The
        // first dial moves the link out; a second one would get a null pointer.
        setup.lanConnect = [raw = std::make_shared<std::unique_ptr<PeerLink>>(std::move(guestEnd))](
                               SessionPayload, std::chrono::milliseconds) -> QCoro::Task<std::unique_ptr<PeerLink>> {
            co_return std::move(*raw);
        };
        guest = std::make_unique<SessionController>(std::move(setup));
        SessionPayload code;
        code.host = QStringLiteral("127.0.0.1");
        code.hostName = QStringLiteral("Hosty");
        code.token = QStringLiteral("ABCDEFGH");
        code.sessionKey = key;
        code.salt = ContactHasher::encodeSalt(ContactHasher::newSalt());
        watch(guest->joinSession(code));
        InMemorySession::contactsRead(*guest);
        settle();
        // A constructor cannot make the test stop, so hub stays null when sealing did not finish,
        // and each test asserts script.hub before using it.
        if (!sealing->value) return;
        hub = std::move(*sealing->value);
        heard = std::make_unique<testing_support::LinkRecord>(*hub);
        settle();
    }

    void welcome() { hub->send(WireMessage::welcome(QStringLiteral("p1"), QStringLiteral("Hosty"), false, false, {})); }

    // One pass is not enough, because handling a frame can queue an answer that needs another
    // turn. Advancing by zero keeps the clock where it is, so settling never brings a ping tick
    // closer.
    void settle() {
        for (int pass = 0; pass < 4; ++pass) {
            time.advance(0ms);
            settleEventLoop();
        }
    }
};

// The ping arrives while the guest has no seat yet. The pong comes after the digest, which shows
// that the ping was held back until the welcome was handled; answered on arrival, it would have
// come before the digest.
TEST(SessionController, FrameBeforeTheWelcomeIsHandledAfterIt) {
    ScriptedHub script;
    ASSERT_TRUE(script.hub);
    script.hub->send(WireMessage::ping());
    script.welcome();
    script.settle();
    EXPECT_EQ(script.guest->ownSeatId(), QStringLiteral("p1"));
    QList<WireType> types;
    for (const WireMessage& frame : script.heard->frames) types.append(frame.type);
    EXPECT_EQ(types, (QList<WireType>{WireType::hello, WireType::digest, WireType::pong}));
}

TEST(SessionController, GuestTakesWhatTheHostTellsOrPassesOn) {
    ScriptedHub script;
    ASSERT_TRUE(script.hub);
    script.hub->send(WireMessage::welcome(QStringLiteral("p1"), QStringLiteral("Hosty"), false, false,
                                          {MemberInfo{.id = QStringLiteral("hub"), .name = QStringLiteral("Hosty")}}));
    script.settle();
    SessionController& ana = *script.guest;
    // Built from the guest's own code, so that the digests sent below can match the ones the guest
    // makes of its contacts.
    const ContactHasher hasher(ContactHasher::decodeSalt(ana.code()->salt));
    const QString zed = hasher.digest(QStringLiteral("+15550000000"));

    // The hub repeats the guest's own seat under another name. The guest must not list itself, so
    // "Not me" is absent from the participants below.
    script.hub->send(WireMessage::member(MemberInfo{.id = QStringLiteral("p1"), .name = QStringLiteral("Not me")}));
    // No member frame has introduced p7. The digest is still taken, and the seat is listed under
    // the stand-by name Someone.
    script.hub->send(WireMessage::digest({zed}, QStringLiteral("p7")));
    script.hub->send(WireMessage::digest({zed}, QStringLiteral("hub")));
    script.settle();
    EXPECT_EQ(seatsOf(ana.participants()), (QStringList{"hub Hosty", "p7 Someone"}));
    ASSERT_TRUE(ana.contacts().result());
    EXPECT_EQ(ana.phase(), SessionPhase::live);
    EXPECT_EQ(ana.contacts().result()->sharedPhrase(), QStringLiteral("you share with Hosty or Someone"));
    // The numbers are positions among the compared peers and not seat numbers: Hosty is 0 and p7
    // is 1.
    EXPECT_EQ(ana.contacts().result()->mutual[0].peers, (QList<int>{0, 1}));

    script.hub->send(WireMessage::member(MemberInfo{.id = QStringLiteral("p2"), .name = QStringLiteral("Mo")}));
    script.hub->send(WireMessage::leave(QStringLiteral("p7")));
    script.settle();
    EXPECT_EQ(seatsOf(ana.participants(), true), (QStringList{"hub Hosty", "p2 Mo"}));
    EXPECT_EQ(ana.detailText(), QStringLiteral("Someone left"));
    // Mo is present but has sent no digest, so he is not named as a peer, and p7 drops out of the
    // result on leaving.
    EXPECT_EQ(ana.contacts().result()->peerNames(), QStringLiteral("Hosty"));

    // The flag picks the kind of frame: false gives an offer, true gives an acceptance, as the
    // last line of the test shows.
    const WireMessage offer = ana.friendships().friendWire(QStringLiteral("p2"), false);
    EXPECT_EQ(offer.type, WireType::friendOffer);
    EXPECT_EQ(WireReader(offer).from(), QStringLiteral("p1"));
    EXPECT_EQ(WireReader(offer).to(), QStringLiteral("p2"));
    EXPECT_EQ(WireReader(offer).name(), QStringLiteral("Ana"));
    // The setup names no device, so nothing follows the prefix. Number and user id are left out of
    // the frame altogether and not sent empty.
    EXPECT_EQ(WireReader(offer).deviceKey(), QStringLiteral("device:"));
    EXPECT_FALSE(WireReader(offer).has("number"));
    EXPECT_FALSE(WireReader(offer).has("userId"));
    EXPECT_EQ(ana.friendships().friendWire(QStringLiteral("hub"), true).type, WireType::friendAccept);
}

TEST(SessionController, GuestWhoseHostGoesQuietEndsWithItsEndText) {
    ScriptedHub script;
    ASSERT_TRUE(script.hub);
    ASSERT_FALSE(script.heard->frames.isEmpty());
    EXPECT_EQ(script.heard->frames[0].type, WireType::hello);
    script.welcome();
    script.settle();
    SessionController& ana = *script.guest;
    // The welcome alone does not make the guest live; that takes a digest from another seat, which
    // this hub never sends.
    EXPECT_EQ(ana.phase(), SessionPhase::exchanging);

    // Three ticks of silence are tolerated and the fourth ends the session, the same limit the
    // host applies to its guests. The clock moves in single ticks so that the loop can be settled
    // on either side of that limit.
    for (int tick = 0; tick < 3; ++tick) script.time.advance(10s);
    script.settle();
    EXPECT_FALSE(ana.isEnded());
    script.time.advance(10s);
    script.settle();
    EXPECT_TRUE(ana.isEnded());
    // Two texts describe the same ending: endText tells what became of the session, errorText what
    // happened to the connection.
    EXPECT_EQ(ana.endText(), QStringLiteral("Lost the connection to the host."));
    EXPECT_EQ(ana.phase(), SessionPhase::failed);
    EXPECT_EQ(ana.errorText(), QStringLiteral("The other device disconnected."));
}

TEST(SessionController, TheResultEmptiesWhenTheOnlyGuestLeaves) {
    InMemorySession session;
    session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    ASSERT_TRUE(session.host->contacts().result());
    EXPECT_EQ(session.host->contacts().result()->mutualCount(), 1);  // both hold Zed
    EXPECT_EQ(session.host->contacts().result()->peerNames(), QStringLiteral("Ana"));

    session.guests[0]->dispose();
    session.settle();
    EXPECT_EQ(session.host->phase(), SessionPhase::live);
    // The result is emptied, not removed, and the phase stays live, so the host keeps waiting for
    // others without going back to the start.
    EXPECT_EQ(session.host->contacts().result(), MatchResult::empty());
    EXPECT_EQ(session.host->detailText(), QStringLiteral("Ana left"));
}

TEST(SessionController, LeaveTwiceSaysByeOncePerLink) {
    InMemorySession session;
    session.join(QStringLiteral("Ana"), QStringLiteral("dev-a"));
    session.join(QStringLiteral("Ben"), QStringLiteral("dev-b"));
    // Counted after both joins, so that the frames of joining do not blur what leaving sends.
    std::vector<int> sentBefore;
    for (const auto& wire : session.wires) sentBefore.push_back(wire->hubSent);
    // The second call comes before the loop has been settled, so leaving must guard against being
    // started twice and not just against being repeated later.
    watch(session.host->leave());
    watch(session.host->leave());
    session.settle();
    for (size_t n = 0; n < session.wires.size(); ++n)
        EXPECT_EQ(session.wires[n]->hubSent, sentBefore[n] + 1);  // the bye, nothing more
    for (const auto& guest : session.guests) {
        EXPECT_TRUE(guest->isEnded());
        EXPECT_EQ(guest->endText(), QStringLiteral("The host ended the session."));
    }
    EXPECT_FALSE(session.host->hasLanHost());
}

// The server opens before the contacts are read, so a host disposed in between has to close it.
// The start task must still run to its end, and the late contacts must not move a disposed host to
// another phase.
TEST(SessionController, DisposeWhileWaitingForContactsClosesTheServerAndKeepsThePhase) {
    VirtualTime time;
    auto contacts = std::make_shared<Completion<>>();
    SessionControllerSetup setup;
    setup.name = QStringLiteral("Hosty");
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
    // The lambda only passes its captured pointer on to a named coroutine, whose parameters keep
    // it alive across the wait.
    setup.contactsFile = [contacts](VCardContactsRepository& source) { return waitThenFill(contacts, source); };
    SessionController host(std::move(setup));
    auto hosting = watch(host.startHosting());
    settleEventLoop();
    ASSERT_TRUE(host.hasLanHost());
    // Copied before the disposal, so that the comparison at the end is with the old text and not
    // with whatever the host holds by then.
    const QString detail = *host.detailText();
    EXPECT_EQ(host.phase(), SessionPhase::loadingContacts);

    host.dispose();
    // Completed only after the disposal, which lets the waiting read resume and fill the source of
    // a host that has already closed.
    contacts->complete();
    EXPECT_TRUE(waitOnEvents([&] { return hosting->done; }, 10s));
    EXPECT_FALSE(host.hasLanHost());
    EXPECT_EQ(host.phase(), SessionPhase::loadingContacts);
    EXPECT_EQ(*host.detailText(), detail);
}

// All digits in the id are joined, wherever they stand, so x1y2 reads as 12. An id without digits
// gives 0, which is also the hub's seat, and so does a number too large for an int.
TEST(SessionController, SeatNumbersReadOnlyTheDigitsThatFit) {
    const std::vector<std::pair<QString, int>> cases{
        {"hub", 0}, {"p1", 1}, {"p12", 12}, {"me", 0}, {"x1y2", 12}, {"p99999999999999999999", 0}};
    for (const auto& [id, seat] : cases) EXPECT_EQ(SessionController::seatFor(id), seat) << id.toStdString();
}

}  // namespace
}  // namespace velto
