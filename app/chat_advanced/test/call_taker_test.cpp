// The call engine's taker in the chat engine's lists: a blocked member's call offer is taken
// and dropped before the engine sees it; anyone else's rings.
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "chat_advanced/src/calls/install_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QSet>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

TEST(CallTaker, ABlockedMembersOfferRingsNothingAndStartsNoConnection) {
    // The clock and the hooks are declared before the network, so they outlive its engines; the
    // ring counter set below is undone at the end.
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    int rang = 0;
    VeltoCalls::hooks.onRing = [&] { ++rang; };
    const QSet<qint64> blocked{bea};
    // True means that the text was taken and goes no further into the chat lists, which holds for
    // a blocked member's offer too.
    const auto take = callTaker([&](qint64 userId) { return blocked.contains(userId); },
                                [&](const ServerMessage& message) { return a.take(message); });

    // Bea has no engine here, so her offer is sealed with keys made on the spot and handed
    // straight to the taker.
    const auto offerFrom = [](qint64 from, const QString& callId) {
        CallSignal offer;
        offer.call = callId;
        offer.type = QStringLiteral("offer");
        offer.sdp = QStringLiteral("v=0");
        FakeCallKeys keys(from);
        CallSignalCodec codec(keys, {});
        return waitForTask(codec.encode(offer, ada));
    };
    for (const QString& text : offerFrom(bea, QStringLiteral("00000000000000bb")))
        EXPECT_TRUE(take(network.message(bea, text, Clock::nowUtc())));
    EXPECT_FALSE(take(network.message(bea, QStringLiteral("hello"), Clock::nowUtc())));  // plain lines pass on
    // Leaves time for a ring or a connection to show up, so that their absence means something.
    time.advance(2s);
    EXPECT_EQ(a.state().phase, CallPhase::idle);
    EXPECT_EQ(rang, 0);
    EXPECT_TRUE(network.device(a).rtc.connections.empty());

    // The same kind of offer from a member who is not blocked does ring, so the silence above
    // comes from the block and not from an offer that cannot be read.
    constexpr qint64 cyd = 33;
    for (const QString& text : offerFrom(cyd, QStringLiteral("00000000000000cc")))
        EXPECT_TRUE(take(network.message(cyd, text, Clock::nowUtc())));
    time.advance(2s);
    EXPECT_EQ(a.state().phase, CallPhase::ringing);
    EXPECT_EQ(rang, 1);
}

}  // namespace
}  // namespace velto::test
