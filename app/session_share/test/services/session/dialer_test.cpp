/*
 * Runs the dialer against scripted routes and checks which ones it tries, in what order, and what
 * the user is told at the end. The local connect always fails and the relay answers as each test
 * sets it; both write to one log, so the order across routes can be compared as a plain list.
 * Single dials finish at once because no stub waits, while patient dialing pauses between rounds
 * and is driven by a virtual clock.
 */
#include "session_share/src/services/session/dialer.h"

#include "link_test_support.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/relay_refusal.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::sentenceOf;
using testing_support::watch;
using test::MemoryPeerLink;
using namespace std::chrono_literals;

// A relay that refuses with a close code (none: it cannot be reached) or, with 0, answers a link.
class ScriptedRelay : public RelayJoiner {
public:
    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload, std::function<void(QString)>, QString) override {
        ++joins;
        log->append(QStringLiteral("relay"));
        if (closeCode == 0) co_return std::unique_ptr<PeerLink>(MemoryPeerLink::pair().first.release());
        // The refusal travels as the cause inside the exception, so the dialer has to look into
        // the chain to learn the code. The outer text is what turns up in brackets in the final
        // sentence.
        if (closeCode) throw PairingException(QStringLiteral("The service refused"), std::make_exception_ptr(RelayRefusal(QStringLiteral("refused"), closeCode)));
        throw PairingException(QStringLiteral("The service isn't answering."));
    }

    // Points into the rig's log and must be set before the first join, which writes to it
    // unchecked.
    QStringList* log = nullptr;
    std::optional<int> closeCode;
    int joins = 0;
};

QCoro::Task<std::optional<QString>> ownAddressIs(std::optional<QString> address) { co_return address; }

QCoro::Task<std::unique_ptr<PeerLink>> refuseLan(QStringList* log, SessionPayload code, std::chrono::milliseconds wait) {
    // The wait is logged with the host, so a test sees how long a route was given as well as that
    // it was tried. An empty host leaves two spaces, as in "lan  12000".
    log->append(QStringLiteral("lan %1 %2").arg(code.host).arg(wait.count()));
    throw PairingException(QStringLiteral("Could not reach ") + code.hostName);
    // Never reached, but the co_return makes this function a coroutine. Without it the exception
    // would leave the call itself instead of arriving through the awaited task.
    co_return std::unique_ptr<PeerLink>();
}

// The dialer's callbacks hold pointers to this rig, so it must stay where it was built. The dialer
// is declared last and so is destroyed first, before the log, steps and flag its callbacks use.
struct DialRig {
    QStringList log;
    QStringList steps;
    std::shared_ptr<ScriptedRelay> relay = std::make_shared<ScriptedRelay>();
    bool closed = false;
    std::unique_ptr<Dialer> dialer;

    // ownAddress is what the dialer learns as this device's address, with nullopt for none found.
    // relayCode goes to the scripted relay: a close code, 0 for a link, or nullopt for no answer.
    explicit DialRig(std::optional<QString> ownAddress, std::optional<int> relayCode) {
        relay->log = &log;
        relay->closeCode = relayCode;
        dialer = std::make_unique<Dialer>(Dialer::Setup{
            .lanAddress = [ownAddress] { return ownAddressIs(ownAddress); },
            .lanConnect = [this](SessionPayload code, std::chrono::milliseconds wait) { return refuseLan(&log, code, wait); },
            .relay = relay,
            .ownRelayToken = [] { return QString(); },
            .showStep = [this](const QString& step) { steps.append(step); },
            .notice = [](const QString&) {},
            .isClosed = [this] { return closed; },
        });
    }
};

SessionPayload codeFor(const QString& host, bool relay, const QString& publicHost = {}) {
    SessionPayload code;
    code.host = host;
    code.hostName = QStringLiteral("Hosty");
    code.relay = relay;
    code.publicHost = publicHost;
    code.token = QStringLiteral("ABCDEFGH");
    return code;
}

const QString lastSentence = QStringLiteral(
    "Could not reach Hosty on this network or through the service (The service refused). Check both phones are "
    "online, or that the session is still open, and try again.");

struct DialCase {
    const char* name;
    SessionPayload code;
    std::optional<QString> ownAddress;
    std::optional<int> relayCode;
    QStringList routes;
    QString sentence;
};

TEST(Dialer, TriesTheRoutesInOrderAndEndsWithTheLastSentence) {
    const QString unknown = QStringLiteral(
        "Could not reach Hosty on this network, and their session is not on the service (their phone could not get "
        "online when it opened). Join the same Wi-Fi, or ask them to check their internet and start a new session.");
    const std::vector<DialCase> cases{
        {"otherNetworkRelayFirst", codeFor("10.0.1.5", true), "10.0.2.7", 4410, {"relay", "lan 10.0.1.5 12000"}, lastSentence},
        {"sameNetworkLanFirst", codeFor("10.0.1.5", true), "10.0.1.9", 4410, {"lan 10.0.1.5 12000", "relay"}, lastSentence},
        {"emptyHostRelayFirst", codeFor("", true), "10.0.1.9", 4410, {"relay", "lan  12000"}, lastSentence},
        {"nameIsSameNetwork", codeFor("hosty.local", true), "10.0.1.9", 4410, {"lan hosty.local 12000", "relay"}, lastSentence},
        {"noOwnAddressRelayFirst", codeFor("10.0.1.5", true), std::nullopt, 4410, {"relay", "lan 10.0.1.5 12000"}, lastSentence},
        {"publicAddressShortensLan",
         codeFor("10.0.1.5", false, "203.0.113.4"),
         "10.0.1.9",
         4410,
         {"lan 10.0.1.5 4000", "lan 203.0.113.4 12000", "relay"},
         lastSentence},
        {"publicEqualToHostIsNoRoute", codeFor("10.0.1.5", false, "10.0.1.5"), "10.0.1.9", 4410, {"lan 10.0.1.5 12000", "relay"}, lastSentence},
        {"sessionUnknownToTheService", codeFor("10.0.1.5", false), "10.0.1.9", 4404, {"lan 10.0.1.5 12000", "relay"}, unknown},
    };
    for (const DialCase& c : cases) {
        DialRig rig(c.ownAddress, c.relayCode);
        auto dialing = watch(rig.dialer->dial(c.code));
        // Nothing moves a clock here, so a dial that paused between routes would still be running.
        ASSERT_TRUE(dialing->done) << c.name;
        EXPECT_EQ(rig.log, c.routes) << c.name;
        EXPECT_EQ(sentenceOf(dialing->error), c.sentence) << c.name;
    }
}

// The devices are on different networks, so the relay goes first. Its link ends the dial: the log
// shows no LAN try and only one step was displayed.
TEST(Dialer, ARelayLinkEndsTheDial) {
    DialRig rig(QStringLiteral("10.0.2.7"), 0);
    auto dialing = watch(rig.dialer->dial(codeFor("10.0.1.5", true)));
    ASSERT_TRUE(dialing->done);
    EXPECT_TRUE(*dialing->value);
    EXPECT_EQ(rig.log, QStringList{"relay"});
    EXPECT_EQ(rig.steps, QStringList{"On another network — joining Hosty through the service"});
}

TEST(Dialer, UnknownSessionRedialsEveryFiveSecondsUntilTheDeadline) {
    // Put in place before dialing starts, so the pauses run on this clock and over two minutes
    // pass without waiting.
    VirtualTime time;
    DialRig rig(QStringLiteral("10.0.1.9"), 4404);
    auto dialing = watch(rig.dialer->dialPatiently(codeFor("10.0.1.5", false)));
    time.advance(60s);
    EXPECT_FALSE(dialing->done);
    EXPECT_TRUE(rig.dialer->isReconnecting());
    EXPECT_EQ(rig.steps.last(), QStringLiteral("Reconnecting to Hosty’s session…"));
    // Tries at 0, 5, 10 and so on up to 60 s make 13, as the one due at exactly 60 s is included.
    EXPECT_EQ(rig.relay->joins, 13);  // at 0 s and after each 5 s pause
    // Brings the clock to 130 s. The dialer was still trying at 60 s, so its deadline lies between
    // the two.
    time.advance(70s);
    ASSERT_TRUE(dialing->done);
    // Giving up on an unknown session has a sentence of its own, different from the one a single
    // dial ends with on the same code.
    EXPECT_EQ(sentenceOf(dialing->error), QStringLiteral("That session ended. Ask Hosty for their new code."));
    EXPECT_FALSE(rig.dialer->isReconnecting());
}

TEST(Dialer, OtherRefusalsAndDisposalEndPatientDialing) {
    VirtualTime time;
    {
        // Unlike 4404, this code is final: one join, no pause, and the same sentence as a plain
        // dial.
        DialRig rig(QStringLiteral("10.0.1.9"), 4408);
        auto dialing = watch(rig.dialer->dialPatiently(codeFor("10.0.1.5", true)));
        ASSERT_TRUE(dialing->done);
        EXPECT_EQ(rig.relay->joins, 1);
        EXPECT_EQ(sentenceOf(dialing->error), lastSentence);
    }
    {
        DialRig rig(QStringLiteral("10.0.1.9"), std::nullopt);  // the service is not answering: worth a retry
        auto dialing = watch(rig.dialer->dialPatiently(codeFor("10.0.1.5", true)));
        EXPECT_FALSE(dialing->done);
        // Closed during the pause. When the 5 s are over the dialer must see the flag before it
        // dials again, so the join count stays at 1 and the task still finishes.
        rig.closed = true;
        time.advance(5s);
        ASSERT_TRUE(dialing->done);
        EXPECT_EQ(rig.relay->joins, 1);
        EXPECT_FALSE(rig.dialer->isReconnecting());
    }
}

}  // namespace
}  // namespace velto
