/*
 * Tests the encrypted link that SecurePeerLink lays over a plain one, with in-memory pairs in
 * place of sockets. Each side sends its public key in the clear, builds a cipher from the other's
 * key and the shared session key, and from then on accepts only sealed frames. SealedPair runs
 * that handshake for the tests of an established link; the later tests script the far end to break
 * the first step. Frames cross when the virtual clock and the event loop are turned, so tests
 * settle before they look at the receiver.
 */
#include "session_share/src/services/transport/secure_peer_link.h"

#include "link_test_support.h"
#include "session_share/src/models/wire_reader.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::LinkRecord;
using testing_support::sentenceOf;
using testing_support::watch;
using test::MemoryPeerLink;
using namespace std::chrono_literals;

// Shared by the tests here, so a failure to open comes from what a test does to the link. One test
// makes a second key on purpose.
const QString sessionKey = SessionHandshake::newSessionKey();

// Frames differ only in their number, so comparing whole frames proves both order and content.
WireMessage numbered(int n) { return WireMessage::message(QStringLiteral("hub"), QString::number(n), QString()); }

// A hub and a member sealed over an in-memory pair; the raw ends stay reachable for taps.
struct SealedPair {
    // Declared first, so the virtual clock is there before the links are made and goes away after
    // them.
    VirtualTime time;
    // These two do not own anything. The plain ends belong to the sealed links, so the pointers
    // are good only while hub and member live.
    MemoryPeerLink* hubPlain = nullptr;
    MemoryPeerLink* memberPlain = nullptr;
    std::unique_ptr<SecurePeerLink> hub;
    std::unique_ptr<SecurePeerLink> member;

    SealedPair() {
        auto [hubEnd, memberEnd] = MemoryPeerLink::pair();
        // Has to be read before the end is moved into asHub below.
        hubPlain = hubEnd.get();
        memberPlain = memberEnd.get();
        auto hubSide = watch(SecurePeerLink::asHub(std::move(hubEnd), sessionKey));
        auto memberSide = watch(SecurePeerLink::asMember(std::move(memberEnd), sessionKey));
        while (!hubSide->done) settleOnce();
        // The hub's first frames go out right behind its key, before the member has its cipher.
        hub = std::move(*hubSide->value);
        // Every test with a SealedPair therefore starts with frames 1 to 5 already sent to the
        // member. That is why new frames begin at 6 and why counts at the member include five
        // more.
        for (int n = 1; n <= 5; ++n) hub->send(numbered(n));
        while (!memberSide->done) settleOnce();
        member = std::move(*memberSide->value);
    }

    // An advance of zero fires timers that are due now, and the event loop then delivers what is
    // queued.
    void settleOnce() {
        time.advance(0ms);
        settleEventLoop();
    }
};

TEST(SecurePeerLink, FramesSentRightAfterTheKeyArriveInOrderBothWays) {
    SealedPair link;
    // Attached only after the five frames were sent, so the link has to keep them until someone
    // listens.
    LinkRecord atMember(*link.member);
    LinkRecord atHub(*link.hub);
    link.member->send(WireMessage::pong());
    // A frame already in its text is sealed as it is.
    link.member->sendText(numbered(6).encode());
    link.settleOnce();
    ASSERT_EQ(atMember.frames.size(), 5);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(atMember.frames[n - 1], numbered(n));
    ASSERT_EQ(atHub.frames.size(), 2);
    EXPECT_EQ(atHub.frames[0].type, WireType::pong);
    EXPECT_EQ(atHub.frames[1], numbered(6));
    // On the wire: one key each way, then only sealed frames.
    EXPECT_TRUE(link.memberPlain->sent[0].startsWith(QStringLiteral(R"({"t":"keyx","p":")")));
    EXPECT_TRUE(link.hubPlain->sent[0].startsWith(QStringLiteral(R"({"t":"keyx","p":")")));
    // Starts at 1 because entry 0 is the key, the one frame that may go out unsealed.
    for (int i = 1; i < link.hubPlain->sent.size(); ++i)
        EXPECT_TRUE(link.hubPlain->sent[i].startsWith(QStringLiteral(R"({"t":"sealed","c":")")));
    EXPECT_FALSE(link.hubPlain->sent.join(' ').contains(QStringLiteral("\"text\"")));
}

TEST(SecurePeerLink, AFrameThatDoesNotOpenEndsTheLink) {
    struct Case {
        const char* name;
        // Runs after the handshake and after the recorder is attached, and damages what the hub's
        // plain end puts on the wire.
        std::function<void(SealedPair&)> spoil;
    };
    const std::vector<Case> cases = {
        {"changed sealed text",
         [](SealedPair& link) {
             // A tap sees each text on its way and returns what should travel instead; nullopt
             // drops the frame.
             link.hubPlain->tap = [](const QString& text) -> std::optional<QString> {
                 auto frame = WireMessage::tryParse(text);
                 QString sealed = WireReader(*frame).locked();
                 // Picks a letter that is sure to differ: A becomes B, and anything else becomes
                 // A. Always writing A would change nothing where an A already stood.
                 sealed[5] = sealed[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                 return WireMessage::sealed(sealed).encode();
             };
             link.hub->send(numbered(6));
         }},
        {"plain frame", [](SealedPair& link) { link.hubPlain->send(numbered(6)); }},
        {"sealed frame without its text", [](SealedPair& link) { link.hubPlain->send(WireMessage::bye()); }},
        {"dropped frame", [](SealedPair& link) {
             link.hubPlain->tap = [](const QString&) { return std::nullopt; };
             link.hub->send(numbered(6));
             // The tap is removed so that frame 7 arrives untouched but out of turn. It must not
             // open, because the member has missed frame 6.
             link.hubPlain->tap = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugLineCapture lines;
        SealedPair link;
        LinkRecord atMember(*link.member);
        c.spoil(link);
        // A dropped frame can only be noticed when the next one arrives. These two also check that
        // nothing is handed up once the link has failed.
        link.hub->send(numbered(7));
        link.hub->send(numbered(8));
        link.settleOnce();
        ASSERT_GE(atMember.events.size(), 7);
        // The first five events are the good frames. After them comes one error and one end,
        // although several frames in a row may fail to open.
        EXPECT_EQ(atMember.events.mid(5),
                  QStringList({"error The link was tampered with or broke. Join again.", "end"}));
        EXPECT_FALSE(link.member->isOpen());
        EXPECT_GE(link.memberPlain->closes, 1);
        EXPECT_TRUE(lines.contains(QStringLiteral("session link: a frame did not open; ending the link")));
        // Sending on a broken link must be a silent no-op, so nothing is added to what the member
        // put on the wire.
        link.member->send(numbered(9));
        EXPECT_EQ(link.memberPlain->sent.size(), 1);  // its key alone
    }
}

TEST(SecurePeerLink, CloseHandsOverWhatWasSentBeforeAndHappensOnce) {
    SealedPair link;
    LinkRecord atMember(*link.member);
    auto closing = watch(link.hub->close());
    // The close is finished without turning the event loop.
    EXPECT_TRUE(closing->done);
    EXPECT_FALSE(link.hub->isOpen());
    // Sent after the close, so it must go nowhere: the count of sent texts below stays at six.
    link.hub->send(numbered(6));
    // A second close also finishes, but the plain link must be closed only once.
    auto again = watch(link.hub->close());
    EXPECT_TRUE(again->done);
    link.settleOnce();
    EXPECT_EQ(atMember.frames.size(), 5);
    EXPECT_TRUE(atMember.ended);
    EXPECT_EQ(atMember.events.last(), "end");
    EXPECT_EQ(link.hubPlain->closes, 1);
    EXPECT_EQ(link.hubPlain->sent.size(), 6);  // its key and the five frames
}

TEST(SecurePeerLink, WhenThePlainLinkEndsTheStreamEndsAfterTheFramesBeforeIt) {
    SealedPair link;
    // Fifteen more frames, so with the first five the member should get 20.
    for (int n = 6; n <= 20; ++n) link.hub->send(numbered(n));
    // Ends the plain link directly, without the sealed link's own close.
    link.hubPlain->closeNow();
    link.settleOnce();
    // The member's reader attaches only now: everything waited for it, in order.
    LinkRecord atMember(*link.member);
    ASSERT_EQ(atMember.frames.size(), 20);
    EXPECT_EQ(atMember.frames.last(), numbered(20));
    EXPECT_EQ(atMember.events.last(), "end");
    // 20 frames and the end make 21, which leaves no room for an error: an ended plain link is an
    // ordinary end.
    EXPECT_EQ(atMember.events.size(), 21);
    EXPECT_FALSE(link.member->isOpen());
}

// One side of the handshake against a scripted peer on the far end of the pair.
struct FirstFrameCase {
    const char* name;
    bool asHub;
    // Acts on the far end once our side has started its handshake.
    std::function<void(MemoryPeerLink& peer)> peerDoes;
    QString sentence;
    // Set only for the hub that meets a plain hello: that older app is told by a bye why it cannot
    // join. The other failures must not send this bye.
    bool byeToPeer = false;
};

TEST(SecurePeerLink, TheFirstFrameRules) {
    // Reads as base64 but does not import as a key, so this row fails one step later than the one
    // whose text is not base64 at all.
    const QString badKeyText = QStringLiteral("AAAA");
    const std::vector<FirstFrameCase> cases = {
        {"hub: bye", true, [](MemoryPeerLink& peer) { peer.send(WireMessage::bye()); },
         "The other device ended the session."},
        {"hub: bye with a reason", true, [](MemoryPeerLink& peer) { peer.send(WireMessage::bye(QStringLiteral("token mismatch"))); },
         "The other device ended the session: token mismatch"},
        {"member: bye with an empty reason", false, [](MemoryPeerLink& peer) { peer.send(WireMessage::bye(QString())); },
         "The other device ended the session: "},
        {"hub: plain hello", true,
         [](MemoryPeerLink& peer) { peer.send(WireMessage::hello("T", "Ann", false, false)); },
         "A device with an older Velto app tried to join.", true},
        {"member: plain welcome", false,
         [](MemoryPeerLink& peer) { peer.send(WireMessage::welcome("p1", "Host", false, false, {})); },
         "The other device did not lock the link. Update Velto on both."},
        {"hub: empty key", true, [](MemoryPeerLink& peer) { peer.send(WireMessage::keyx(QString())); },
         "The other device did not lock the link. Update Velto on both."},
        {"member: key that is no text", false,
         [](MemoryPeerLink& peer) { peer.send(*WireMessage::tryParse(R"({"t":"keyx","p":5})")); },
         "The other device did not lock the link. Update Velto on both."},
        {"hub: key that does not import", true, [&](MemoryPeerLink& peer) { peer.send(WireMessage::keyx(badKeyText)); },
         "The other device sent a key that does not work."},
        {"member: key that is no base64", false,
         [](MemoryPeerLink& peer) { peer.send(WireMessage::keyx(QStringLiteral("!!not a key!!"))); },
         "The other device sent a key that does not work."},
        {"hub: silence", true, [](MemoryPeerLink&) {}, "The device that connected never said hello."},
        {"member: silence", false, [](MemoryPeerLink&) {},
         "The host did not answer. Their Velto app may need an update: sessions are encrypted now."},
        {"hub: the plain link ends", true, [](MemoryPeerLink& peer) { peer.closeNow(); }, "The other device disconnected."},
        {"member: the plain link ends", false, [](MemoryPeerLink& peer) { peer.closeNow(); },
         "The other device disconnected."},
    };
    for (const FirstFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        auto [ownEnd, peer] = MemoryPeerLink::pair();
        MemoryPeerLink* own = ownEnd.get();
        LinkRecord atPeer(*peer);
        auto side = watch(c.asHub ? SecurePeerLink::asHub(std::move(ownEnd), sessionKey)
                                      : SecurePeerLink::asMember(std::move(ownEnd), sessionKey));
        c.peerDoes(*peer);
        time.advance(0ms);
        settleEventLoop();
        // Where the peer did something, the outcome is known by now. Only the two silent rows go
        // on into the wait.
        if (!side->done) {
            // Silence: the wait ends at 30 s, not before.
            time.advance(SecurePeerLink::firstFrameWait - 1ms);
            EXPECT_FALSE(side->done);
            time.advance(1ms);
        }
        ASSERT_TRUE(side->done);
        EXPECT_EQ(sentenceOf(side->error), c.sentence);
        // Either no value was set or it holds a null link; both count as no link.
        EXPECT_FALSE(side->value && *side->value);
        settleEventLoop();
        // Abandoned: the plain link is closed.
        EXPECT_FALSE(peer->isOpen());
        EXPECT_TRUE(atPeer.ended);
        const bool peerGotBye = std::any_of(atPeer.frames.begin(), atPeer.frames.end(), [](const WireMessage& frame) {
            return frame.type == WireType::bye && json::text(frame.body, "reason") == SecurePeerLink::encryptedReason;
        });
        // Compared in both directions, so a missing bye and one too many both fail.
        EXPECT_EQ(peerGotBye, c.byeToPeer);
        (void)own;
    }
}

TEST(SecurePeerLink, AKeyThatDoesNotWorkCarriesItsCause) {
    VirtualTime time;
    auto [ownEnd, peer] = MemoryPeerLink::pair();
    auto side = watch(SecurePeerLink::asHub(std::move(ownEnd), sessionKey));
    peer->send(WireMessage::keyx(QStringLiteral("AAAA")));
    time.advance(0ms);
    settleEventLoop();
    ASSERT_TRUE(side->done);
    try {
        // Rethrown to reach the typed error, which keeps the failure of the key import as its
        // cause. There is one level of wrapping, so the innermost cause is that same exception.
        std::rethrow_exception(side->error);
    } catch (const PairingException& error) {
        EXPECT_TRUE(error.cause());
        EXPECT_EQ(PairingException::innermostCause(side->error), error.cause());
    }
}

TEST(SecurePeerLink, AnErrorOfThePlainLinkBeforeTheFirstFramePassesUnchanged) {
    VirtualTime time;
    auto [ownEnd, peer] = MemoryPeerLink::pair();
    // Kept because ownEnd is moved away, and the test still needs this end to report an error on
    // it.
    MemoryPeerLink* own = ownEnd.get();
    auto side = watch(SecurePeerLink::asMember(std::move(ownEnd), sessionKey));
    own->reportError(std::make_exception_ptr(std::runtime_error("socket reset")));
    // Nothing is settled in between, so the error has to pass through at once. It keeps its own
    // text and is not turned into a handshake sentence.
    ASSERT_TRUE(side->done);
    EXPECT_EQ(sentenceOf(side->error), "socket reset");
    EXPECT_THROW(std::rethrow_exception(side->error), std::runtime_error);
}

TEST(SecurePeerLink, FramesKeptBehindTheFirstAreOpenedOnceTheCipherExists) {
    VirtualTime time;
    auto [hubEnd, guest] = MemoryPeerLink::pair();
    // The test plays the guest itself and needs only the public half of this handshake.
    const SessionHandshake handshake = SessionHandshake::start();
    // The guest's key and a plain frame both wait on the hub's plain link before sealing starts.
    guest->send(WireMessage::keyx(handshake.publicKey()));
    guest->send(WireMessage::ping());
    // Brings both frames to the hub's plain end before anyone reads there.
    settleEventLoop();
    auto hubSide = watch(SecurePeerLink::asHub(std::move(hubEnd), sessionKey));
    // The key is already waiting, so the handshake ends without a further turn of the event loop.
    ASSERT_TRUE(hubSide->done);
    // The handshake itself succeeds. The ping behind the key is then treated like a later frame,
    // and since it is not sealed, it ends the link.
    ASSERT_TRUE(*hubSide->value);
    LinkRecord atHub(**hubSide->value);
    EXPECT_EQ(atHub.events, QStringList({"error The link was tampered with or broke. Join again.", "end"}));
}

TEST(SecurePeerLink, DifferentSessionKeysDoNotOpen) {
    VirtualTime time;
    auto [hubEnd, memberEnd] = MemoryPeerLink::pair();
    auto hubSide = watch(SecurePeerLink::asHub(std::move(hubEnd), sessionKey));
    auto memberSide = watch(SecurePeerLink::asMember(std::move(memberEnd), SessionHandshake::newSessionKey()));
    // Both handshakes finish although the session keys differ, since the exchanged public keys do
    // not reveal it. The mismatch shows only at the first sealed frame.
    while (!hubSide->done || !memberSide->done) {
        time.advance(0ms);
        settleEventLoop();
    }
    LinkRecord atMember(**memberSide->value);
    (*hubSide->value)->send(numbered(1));
    time.advance(0ms);
    settleEventLoop();
    // The list has no frame in it, so nothing of the unreadable message was handed up.
    EXPECT_EQ(atMember.events, QStringList({"error The link was tampered with or broke. Join again.", "end"}));
}

}  // namespace
}  // namespace velto
