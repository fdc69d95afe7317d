// Watching a connected call on the scriptable connections and the virtual clock: the route
// found in the statistics, the probes for a direct way, the silence rule and cuts that come
// back or do not.
#include "call_test_support.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// Statistics with a selected pair (through a relay or not) and the audio bytes received.
RtcStatsReport routeStats(bool relay, std::optional<Json> audioBytes) {
    RtcStatsReport report;
    // The local candidate alone carries the route: relay stands for a call through the server,
    // host for a direct one. The remote candidate stays srflx in both cases.
    report.add(Json{{"id", "L1"}, {"type", "local-candidate"}, {"candidateType", relay ? "relay" : "host"}});
    report.add(Json{{"id", "R1"}, {"type", "remote-candidate"}, {"candidateType", "srflx"}});
    report.add(Json{{"id", "P1"},
                    {"type", "candidate-pair"},
                    {"selected", true},
                    {"localCandidateId", "L1"},
                    {"remoteCandidateId", "R1"}});
    // Without a value the report has no inbound audio entry at all, which is not the same as an
    // entry with zero bytes. The count is a Json so that a test can also give it as text, as a
    // fraction or as something unreadable.
    if (audioBytes) report.add(Json{{"id", "IN1"}, {"type", "inbound-rtp"}, {"kind", "audio"}, {"bytesReceived", *audioBytes}});
    return report;
}

class RouteWatch : public ::testing::Test {
protected:
    RouteWatch() : a(network.add(ada)), b(network.add(bea)) { network.names = {{ada, "Ada"}, {bea, "Bea"}}; }

    // This is the device's first connection. After a second call on the same device, the current
    // one has to be taken from the back of the list.
    FakeRtcConnection& connectionOf(VeltoCalls& calls) { return *network.device(calls).rtc.connections.at(0); }
    // Returns nothing because the ASSERT_ macros need a void function. The clock has to move
    // between the steps: each posted text lands 10 ms later on the virtual clock, so Bea cannot
    // ring before the first advance.
    void placeAndAnswer() {
        startTask("test call", a.call(bea, QString(), true));
        time.advance(2s);
        ASSERT_EQ(b.state().phase, CallPhase::ringing);
        startTask("test accept", b.accept());
        time.advance(1s);
        ASSERT_EQ(a.state().phase, CallPhase::connected);
    }

    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    // References into the devices that the network owns, so the network must be declared first.
    // Each device is held by pointer, so adding a member later leaves these two valid.
    VeltoCalls& a;
    VeltoCalls& b;
};

TEST_F(RouteWatch, AServerRouteSavesVideoAndProbesForADirectWayUntilOneIsFound) {
    placeAndAnswer();
    connectionOf(a).stats = routeStats(true, std::nullopt);
    time.advance(CallRouteWatch::checkEvery);
    EXPECT_EQ(a.state().status, QString("Connected through the server"));
    EXPECT_FALSE(a.state().direct);
    EXPECT_TRUE(a.state().serverSaver);
    EXPECT_EQ(a.state().videoQuality, CallVideoQuality::superSaver);
    EXPECT_EQ(a.state().qualityNotice, QString("Connected via server. Video set to Super data saver."));
    // The saver has to reach the video sender and not just the state shown. A factor of 4 divides
    // both sides of the picture: 1280x720 would go out as 320x180.
    const RtcRtpParameters sent = connectionOf(a).senders.at(1)->parameters();
    ASSERT_EQ(sent.encodings.size(), 1u);
    EXPECT_EQ(sent.encodings.front().maxBitrate, 120000);
    EXPECT_EQ(sent.encodings.front().scaleResolutionDownBy, 4.0);
    EXPECT_EQ(a.qualities().videoQualityChoices(), QList<CallVideoQuality>{CallVideoQuality::superSaver});
    EXPECT_EQ(a.qualities().audioQualityChoices().size(), 3);

    // The probe finds nothing for a while, then a direct way: the call restarts with every kind
    // of address.
    time.advance(CallRouteWatch::probeEvery * 3);
    // An unset probeAnswer means that no direct way was found, so three intervals give three
    // probes and no restart.
    EXPECT_EQ(network.device(a).probes, 3);
    EXPECT_EQ(connectionOf(a).restarts, 0);
    // The fake host reads the answer anew at each probe, so the fourth probe is the first to see
    // it.
    network.device(a).probeAnswer = CallRoute::direct;
    time.advance(CallRouteWatch::probeEvery);
    EXPECT_EQ(network.device(a).probes, 4);
    EXPECT_EQ(connectionOf(a).restarts, 1);
    EXPECT_EQ(connectionOf(a).configurations.back().iceTransportPolicy, "all");

    // The statistics are scripted, so the test itself swaps in a direct pair for the next route
    // check to read.
    connectionOf(a).stats = routeStats(false, std::nullopt);
    time.advance(CallRouteWatch::checkEvery);
    EXPECT_EQ(a.state().status, QString("Connected directly"));
    EXPECT_TRUE(a.state().direct);
    EXPECT_FALSE(a.state().serverSaver);
    EXPECT_EQ(a.qualities().audioQualityChoices().size(), 7);
    time.advance(CallRouteWatch::probeEvery * 2);
    EXPECT_EQ(network.device(a).probes, 4);  // a direct call probes no more
}

TEST_F(RouteWatch, ProbesStopAfterTheirCount) {
    placeAndAnswer();
    connectionOf(a).stats = routeStats(true, std::nullopt);
    // Three intervals more than there are probes, so that one probe too many would show in the
    // count.
    time.advance(CallRouteWatch::probeEvery * (CallRouteWatch::probesKept + 3));
    EXPECT_EQ(network.device(a).probes, CallRouteWatch::probesKept);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
}

TEST_F(RouteWatch, AudioThatStopsAfterFlowingDropsTheCallButAudioThatNeverCameDoesNot) {
    // The silence rule is taken through its stages: no sound yet, bytes that grow, then a count
    // that stands still until the limit is passed.
    placeAndAnswer();
    // Nothing ever came from Bea: the silence rule waits for sound first.
    connectionOf(a).stats = routeStats(false, Json(0));
    time.advance(60s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);

    // Bytes come (one report gives them as text), then stop growing.
    connectionOf(a).stats = routeStats(false, Json(" 4000 "));
    time.advance(CallRouteWatch::checkEvery);
    // The last growth, from 4000 to 9000. From here the count stands still and the silence is
    // measured.
    connectionOf(a).stats = routeStats(false, Json(9000.0));
    time.advance(CallRouteWatch::checkEvery);
    // One second short of the limit the call still stands; the next check takes the silence past
    // it.
    time.advance(CallRouteWatch::silentFor - 1s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    time.advance(CallRouteWatch::checkEvery);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("The call dropped."));
    // The drop shows only in the status. The outcome, here and in the logged record, counts the
    // call as completed.
    EXPECT_EQ(a.state().outcome, "completed");
    time.advance(2s);
    ASSERT_EQ(network.device(a).logged.size(), 1u);
    EXPECT_EQ(json::text(network.device(a).logged.front(), "outcome"), "completed");
    EXPECT_EQ(b.state().phase, CallPhase::ended);  // told by the bye
}

TEST_F(RouteWatch, StatisticsThatCannotBeReadNeverEndTheCall) {
    placeAndAnswer();
    // A readable count comes first, so that sound has arrived and the silence rule is no longer
    // just waiting for it. Otherwise the call would survive for the wrong reason.
    connectionOf(a).stats = routeStats(false, Json(100));
    time.advance(CallRouteWatch::checkEvery);
    // A failed report says nothing about the audio, so it must not count as silence, however long
    // the failure lasts.
    connectionOf(a).statsFailure = QStringLiteral("stats went away");
    time.advance(60s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    connectionOf(a).statsFailure.reset();
    // Text that holds no number is treated like a failed report, unlike the padded " 4000 " of the
    // test above, which is read as a count.
    connectionOf(a).stats = routeStats(false, Json("many"));
    time.advance(60s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
}

TEST_F(RouteWatch, ACutThatComesBackKeepsTheCallAndItsClock) {
    placeAndAnswer();
    // Keeps the restart from healing the connection by itself, so that the cut lasts until the
    // test reports it connected again.
    connectionOf(a).autoConnect = false;
    connectionOf(a).stats = routeStats(false, Json(100));
    time.advance(CallRouteWatch::checkEvery);
    // Kept from before the cut: coming back must not start the call's clock anew.
    const std::optional<Timestamp> connectedAt = a.state().connectedAt;
    connectionOf(a).report(RtcPeerConnectionState::disconnected, RtcIceConnectionState::disconnected);
    EXPECT_EQ(a.state().status, QString("Reconnecting…"));
    time.advance(CallRouteWatch::callerRestartAfter + 1s);
    EXPECT_EQ(connectionOf(a).restarts, 1);  // the caller restarts after its wait
    // The audio stops meanwhile; the silence rule does not act during a cut.
    time.advance(10s);
    EXPECT_EQ(a.state().status, QString("Reconnecting…"));  // the route check leaves it
    connectionOf(a).report(RtcPeerConnectionState::connected, RtcIceConnectionState::connected);
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(a.state().connectedAt, connectedAt);
    EXPECT_EQ(a.state().status, QString("Connected directly"));
    // A cut-off wait left over from the healed cut would end the call within this time.
    time.advance(CallRouteWatch::cutOffAfter);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
}

TEST_F(RouteWatch, ACutThatStaysEndsTheCallAndAClosedConnectionEndsItAtOnce) {
    placeAndAnswer();
    connectionOf(b).autoConnect = false;
    connectionOf(b).report(RtcPeerConnectionState::disconnected, RtcIceConnectionState::disconnected);
    // The steps add up from the moment of the cut: calleeRestartAfter - 1s, then cutOffAfter -
    // calleeRestartAfter, which makes cutOffAfter - 1s. By then the restart has been tried, and
    // the last second below reaches the limit.
    time.advance(CallRouteWatch::calleeRestartAfter - 1s);
    EXPECT_EQ(connectionOf(b).restarts, 0);
    time.advance(CallRouteWatch::cutOffAfter - CallRouteWatch::calleeRestartAfter);
    EXPECT_EQ(connectionOf(b).restarts, 1);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    time.advance(1s);
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().status, QString("The call dropped."));
    EXPECT_EQ(b.state().outcome, "completed");
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);  // told by the bye

    network.device(b).rtc.autoConnect = false;
    VeltoCalls& c = network.add(33);
    startTask("second call", c.call(ada, QString(), false));
    // The second call is already started, but its offer needs the network's 10 ms, so Ada's engine
    // is reset before the offer arrives.
    b.reset();
    a.reset();
    time.advance(2s);
    ASSERT_EQ(a.state().phase, CallPhase::ringing);
    startTask("test accept", a.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    // Ada's first connection belongs to the ended call, so the new one is taken from the back. The
    // clock does not move after the report: a closed connection gets no waiting time, unlike a
    // disconnected one.
    network.device(a).rtc.connections.back()->report(RtcPeerConnectionState::closed, RtcIceConnectionState::closed);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("The call dropped."));
}

}  // namespace
}  // namespace velto::test
