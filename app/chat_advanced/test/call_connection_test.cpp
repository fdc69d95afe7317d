// The peer connection of a call on the scriptable connections: private addresses sent apart,
// the escalation of a call that does not connect, restarts that cross, and the control
// channel carrying the bye and its acknowledgement; and one connection driven alone.
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_addresses.h"
#include "toolkit_core/src/debug_line.h"

#include <gmock/gmock.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// The cases sit on the edges of the ranges: 172.31 is the last private block of its range and
// 172.32 is outside, 100.64 is inside and 100.128 is outside. Link-local 169.254 counts as
// private, while loopback, IPv6 and host names do not. An address with a part that is no number,
// or with three parts, is refused even if it starts with 10.
TEST(CallAddresses, PrivateRangesByTheirAddress) {
    // The address is the fifth word of a candidate line, after foundation, component, transport
    // and priority.
    const auto candidate = [](const QString& address) {
        return QStringLiteral("candidate:1 1 udp 2122260223 %1 50000 typ host").arg(address);
    };
    const std::vector<std::pair<QString, bool>> cases = {
        {"10.0.0.1", true},      {"172.16.0.1", true},  {"172.31.255.1", true}, {"172.32.0.1", false},
        {"192.168.1.5", true},   {"192.169.0.1", false}, {"100.64.0.1", true},  {"100.128.0.1", false},
        {"169.254.3.4", true},   {"127.0.0.1", false},  {"192.0.2.2", false},  {"fe80::1", false},
        {"host.example", false}, {"10.x.0.1", false},   {"10.0.1", false},
    };
    for (const auto& [address, isPrivate] : cases)
        EXPECT_EQ(CallAddresses::isPrivateV4(candidate(address)), isPrivate) << address.toStdString();
    // A line that ends before its address must give false, not read past its words.
    EXPECT_FALSE(CallAddresses::isPrivateV4(QStringLiteral("candidate:1 1 udp")));
}

// Private candidate lines leave the description with their line ends, so no blank line stays
// behind. They are returned in their order and without the "a=", the form in which a candidate is
// sent alone. The public candidate and the other lines stay as they were.
TEST(CallAddresses, SplitKeepsTheDescriptionWhole) {
    const QString sdp = "v=0\r\na=mid:audio0\r\na=candidate:1 1 udp 1 192.168.1.5 5000 typ host\r\n"
                        "a=candidate:2 1 udp 1 203.0.113.9 5000 typ srflx\r\na=candidate:3 1 udp 1 10.1.2.3 5001 typ host\r\n";
    const auto [kept, removed] = CallAddresses::split(sdp);
    EXPECT_EQ(kept, "v=0\r\na=mid:audio0\r\na=candidate:2 1 udp 1 203.0.113.9 5000 typ srflx\r\n");
    EXPECT_EQ(removed, QStringList({"candidate:1 1 udp 1 192.168.1.5 5000 typ host", "candidate:3 1 udp 1 10.1.2.3 5001 typ host"}));
    // Bare line feeds and blanks around the value are accepted, and the first of several mids
    // wins: " video1 " gives "video1".
    EXPECT_EQ(CallAddresses::firstMid("v=0\na=mid: video1 \na=mid:2"), QStringLiteral("video1"));
    EXPECT_EQ(CallAddresses::firstMid("v=0\r\n"), std::nullopt);
}

// The engine of a connection driven alone: it writes down what the connection tells it.
class ToldEvents : public CallEvents {
public:
    void notify() override {}
    void showStatus(const QString& words) override { statuses.append(words); }
    // Signals posted at once and those left for later land in the same list, so posted tells what
    // was sent and in which order, not by which of the two ways.
    QCoro::Task<> postSignal(CallSignal signal) override {
        posted.push_back(std::move(signal));
        co_return;
    }
    void signalLater(CallSignal signal) override { posted.push_back(std::move(signal)); }
    void theirTrack(const RtcTrackEvent&) override {}
    // The call id is kept with the state, so a test can see for which call the connection speaks.
    void connectionStateChanged(const QString& callId, RtcPeerConnectionState state) override {
        states.push_back({callId, state});
    }
    void iceStateChanged(const QString& callId, RtcIceConnectionState state) override { iceStates.push_back({callId, state}); }
    void restartStarted() override {}
    void restartCompleted() override {}
    void markConnected(const QString&) override {}
    void endWithBye(const QString&, const QString&, const QString&) override {}
    void dropped() override {}
    void applyQualities() override {}

    QStringList statuses;
    std::vector<CallSignal> posted;
    std::vector<std::pair<QString, RtcPeerConnectionState>> states;
    std::vector<std::pair<QString, RtcIceConnectionState>> iceStates;
};

// Carries the outcome of open() out of a started task, which hands nothing back to the test. The
// connection, opened and failure are references and have to outlive the task; the call id is taken
// by value because the caller's temporary is gone once the coroutine is suspended.
QCoro::Task<> openInto(CallConnection& connection, QString callId, std::shared_ptr<RtcPeerConnection>& opened,
                       QString& failure, bool video = false) {
    try {
        opened = co_await connection.open(callId, video);
    } catch (...) {
        // An empty failure alone does not prove success, since a task that is still waiting leaves
        // both results untouched. The tests therefore look at the connection too.
        failure = errorText(std::current_exception());
    }
}

// Hears nothing on the control channel, which this connection never opens.
struct DeafControl final : CallControlListener {
    void controlOpened() override {}
    void signalOnControl(const QString&, const QString&) override {}
    void byeOnControl(const QString&, const QString&) override {}
    void byeAckOnControl(const QString&) override {}
};

class OneCallConnection : public ::testing::Test {
protected:
    // With no engine behind it, the state of an outgoing call is written by hand. The connection
    // is given this state, and the STUN address is what the first test looks for in the
    // configuration.
    OneCallConnection() {
        call.callId = QStringLiteral("c1");
        call.peerUserId = bea;
        call.outgoing = true;
        call.phase = CallPhase::calling;
        host.stun = {QStringLiteral("stun:stun.example:3478")};
    }

    VirtualTime time;
    CallState call;
    DeafControl deaf;
    // Holds on to the listener above it, so the two must stay in this order. The tests create
    // their CallConnection as a local, which is thus destroyed before the members it was given.
    CallControl control{deaf};
    CallNetwork network;
    CallNetwork::Device device;
    CallNetwork::Host host{network, device};
    FakeRtcNetwork rtc;
    ToldEvents events;
    QObject owner;
    std::shared_ptr<RtcPeerConnection> opened;
    QString failure;
};

TEST_F(OneCallConnection, OpensOnItsDeviceWithTheSetupsServersAndTellsTheStatesOfItsCall) {
    CallConnection connection(call, control, &rtc, host, events, &owner);
    startTask("test open", openInto(connection, QStringLiteral("c1"), opened, failure));
    time.advance(1s);
    ASSERT_EQ(failure, QString());
    ASSERT_EQ(rtc.connections.size(), 1u);
    // open() returns the very connection that the device made, not a second one.
    EXPECT_EQ(opened, rtc.connections[0]);
    ASSERT_EQ(rtc.asked.size(), 1u);
    // The device was asked once, and for sound alone, as the call was opened without video.
    EXPECT_FALSE(rtc.asked[0].video);
    // Fatal, because the next line takes the first server and would read out of range if there
    // were none.
    ASSERT_FALSE(rtc.connections[0]->configurations.at(0).iceServers.empty());
    EXPECT_EQ(rtc.connections[0]->configurations.at(0).iceServers[0].urls, host.stun);

    // One report changes both states, and each has to arrive once under the id of the call.
    rtc.connections[0]->report(RtcPeerConnectionState::connected, RtcIceConnectionState::connected);
    EXPECT_EQ(events.states, (std::vector<std::pair<QString, RtcPeerConnectionState>>{{"c1", RtcPeerConnectionState::connected}}));
    EXPECT_EQ(events.iceStates, (std::vector<std::pair<QString, RtcIceConnectionState>>{{"c1", RtcIceConnectionState::connected}}));
}

// A device whose camera opens without a picture: the stream it gives has sound alone.
class NoPictureCamera : public FakeRtcNetwork {
public:
    // Takes the wish for video away before the request goes on, so the request succeeds without a
    // video track. The connection gets no error here and has to judge by the stream it receives.
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override {
        constraints.video = false;
        return FakeRtcNetwork::getUserMedia(constraints);
    }
};

TEST_F(OneCallConnection, AVideoCallWhoseCameraGivesNoPictureOpensWithVideoOff) {
    NoPictureCamera camera;
    CallConnection connection(call, control, &camera, host, events, &owner);
    startTask("test open", openInto(connection, QStringLiteral("c1"), opened, failure, true));
    time.advance(1s);
    ASSERT_EQ(failure, QString());
    // Video was asked for, yet the connection tells what it really has, so no picture is promised
    // that does not exist.
    EXPECT_FALSE(connection.videoOn());
    EXPECT_EQ(connection.videoTrack(), nullptr);
}

// A null device is a valid argument: the constructor accepts it, and open() fails with words that
// can be shown. opened keeps its null value.
TEST_F(OneCallConnection, WithoutADeviceNothingOpens) {
    CallConnection connection(call, control, nullptr, host, events, &owner);
    startTask("test open", openInto(connection, QStringLiteral("c1"), opened, failure));
    time.advance(1s);
    EXPECT_EQ(failure, QString("calls are not available on this device"));
    EXPECT_EQ(opened, nullptr);
}

class CallConnections : public ::testing::Test {
protected:
    // a and b are references into network, which must be declared before them because members are
    // initialised in the order of their declaration.
    CallConnections() : a(network.add(ada)), b(network.add(bea)) { network.names = {{ada, "Ada"}, {bea, "Bea"}}; }

    // The index follows the order in which the engine's device made its connections. at() throws
    // if the call has not made one yet.
    FakeRtcConnection& connectionOf(VeltoCalls& calls, size_t index = 0) {
        return *network.device(calls).rtc.connections.at(index);
    }
    // Two seconds bring the offer to Bea, one more the answer back. A failed ASSERT leaves this
    // helper but not the test that called it, so the tests check the phase again themselves.
    void placeAndAnswer(bool video = false) {
        startTask("test call", a.call(bea, QString(), video));
        time.advance(2s);
        ASSERT_EQ(b.state().phase, CallPhase::ringing);
        startTask("test accept", b.accept());
        time.advance(1s);
    }

    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    VeltoCalls& a;
    VeltoCalls& b;
};

TEST_F(CallConnections, PrivateCandidatesGoApartAndAgainAfterTheAnswer) {
    // Without the automatic connect both sides stay in the connecting phase, where the exchange of
    // candidates can be looked at.
    network.device(a).rtc.autoConnect = false;
    network.device(b).rtc.autoConnect = false;
    const QString lan = QStringLiteral("candidate:1 1 udp 2122260223 192.168.1.5 50000 typ host");
    const QString open = QStringLiteral("candidate:2 1 udp 1686052607 203.0.113.9 50000 typ srflx");
    // Puts one private and one public candidate into the caller's description, so the split has
    // something to remove and something to keep.
    network.device(a).rtc.inDescription = {QStringLiteral("a=") + lan, QStringLiteral("a=") + open};
    startTask("test call", a.call(bea, QString(), false));
    time.advance(2s);
    ASSERT_EQ(b.state().phase, CallPhase::ringing);
    const QStringList types = network.postedTypes(ada);
    const auto offer = std::find(types.begin(), types.end(), QStringLiteral("offer"));
    ASSERT_NE(offer, types.end());
    EXPECT_EQ(*(offer + 1), QStringLiteral("lan"));  // right after the offer

    startTask("test accept", b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connecting);
    FakeRtcConnection& callee = connectionOf(b);
    // What reached Bea in the description has lost the private address but still has the public
    // one; the private one arrives as a separate candidate.
    EXPECT_FALSE(callee.remote.contains(QLatin1String("192.168.1.5")));
    EXPECT_TRUE(callee.remote.contains(open));
    // The first "lan" came before the callee had a call; the one sent after the answer counts.
    EXPECT_THAT(callee.added, ::testing::Contains(lan));
    EXPECT_EQ(network.postedTypes(ada).count(QStringLiteral("lan")), 2);
}

// The call climbs in steps of 12 s: first the stored route, then a restart with the relays added,
// then a restart through the relay alone, then the end. The list of configurations grows by one
// with each restart and so shows the step reached.
TEST_F(CallConnections, AStalledCallEscalatesAndGivesUp) {
    DebugLineCapture lines;
    network.device(a).rtc.autoConnect = false;
    network.device(b).rtc.autoConnect = false;
    // The remembered route decides the start: the relay below is known from the beginning but is
    // left out of the first configuration, which holds the STUN server alone.
    network.device(a).storedRoute = CallRoute::direct;
    network.device(a).relays = {RtcIceServer{{QStringLiteral("turn:relay.example.org:3478")}, "ada", "secret"}};
    placeAndAnswer();
    ASSERT_EQ(a.state().phase, CallPhase::connecting);
    FakeRtcConnection& caller = connectionOf(a);
    // A direct stored route: no relays at first.
    ASSERT_EQ(caller.configurations.size(), 1u);
    EXPECT_EQ(caller.configurations.front().iceServers.size(), 1u);

    time.advance(12s);
    EXPECT_TRUE(lines.contains(QStringLiteral("call: no progress in 12 s (direct)")));
    // The remembered route has just failed, so it is forgotten and a later call does not start
    // from it again.
    EXPECT_EQ(network.device(a).routesForgotten, 1);
    ASSERT_EQ(caller.configurations.size(), 2u);
    // The policy "all" still allows a direct path; the relay is offered beside it.
    EXPECT_EQ(caller.configurations.back().iceTransportPolicy, "all");
    EXPECT_EQ(caller.configurations.back().iceServers.size(), 2u);  // STUN and the relay
    EXPECT_EQ(caller.restarts, 1);
    EXPECT_EQ(connectionOf(b).remoteTypes, QStringList({"offer", "offer"}));  // the restart reached the callee
    EXPECT_EQ(caller.remoteTypes, QStringList({"answer", "answer"}));       // and its answer came back

    time.advance(12s);
    ASSERT_EQ(caller.configurations.size(), 3u);
    // In the second step the policy "relay" rules out direct paths, and from here on the user is
    // told so.
    EXPECT_EQ(caller.configurations.back().iceTransportPolicy, "relay");
    EXPECT_EQ(a.state().status, QString("Connecting through the server…"));
    EXPECT_EQ(a.state().phase, CallPhase::connecting);

    // Empties the capture, so that the line found next must come from this last step.
    lines.clear();
    time.advance(12s);
    EXPECT_TRUE(lines.contains(QStringLiteral("call: no progress in 12 s (through the server)")));
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("The call could not connect, directly or through the server."));
    EXPECT_EQ(a.state().outcome, "failed");
    // Bea is told of the failure by signal and needs time for it. Her words are shorter than
    // Ada's, but the outcome is the same.
    time.advance(1s);
    EXPECT_EQ(b.state().status, QString("The call could not connect."));
    EXPECT_EQ(b.state().outcome, "failed");
}

TEST_F(CallConnections, ARelayOnlyRestartOfAConnectedCallSaysItGoesThroughTheServer) {
    network.device(a).relays = {RtcIceServer{{QStringLiteral("turn:relay.example.org:3478")}, "ada", "secret"}};
    placeAndAnswer();
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    // The argument true asks for a restart through the relay alone. The status changes at once,
    // before any time is advanced, although the call is already connected.
    startTask("relay restart", a.connection().restart(true));
    EXPECT_EQ(a.state().status, QString("Connecting through the server…"));
    time.advance(1s);
    EXPECT_EQ(connectionOf(a).configurations.back().iceTransportPolicy, "relay");
}

TEST_F(CallConnections, AConnectedCallWhoseRestartGetsNoAnswerEndsAtTheCutOffAndTheNextOfferRings) {
    placeAndAnswer();
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    // The other side is gone: nothing reaches it any more, by the chat or the call's channel.
    network.chatDown = true;
    for (const auto& channel : connectionOf(a).channels) channel->close();
    // Keeps the restart from connecting by itself, which would save the call before the cut-off.
    connectionOf(a).autoConnect = false;
    connectionOf(a).report(RtcPeerConnectionState::failed, RtcIceConnectionState::failed);
    // The failed connection restarts through the server, and says so.
    time.advance(CallRouteWatch::cutOffAfter - 1s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(a.state().status, QString("Connecting through the server…"));
    time.advance(2s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("The call dropped."));

    network.chatDown = false;
    // Clears the ended call. The new caller then shows that nothing left over from the dropped
    // call, such as its unanswered restart, keeps the engine from ringing.
    a.reset();
    VeltoCalls& cyd = network.add(33);
    startTask("second call", cyd.call(ada, QString(), false));
    time.advance(2s);
    EXPECT_EQ(a.state().phase, CallPhase::ringing);
    EXPECT_EQ(a.state().peerUserId, 33);
}

// Two offers that cross would leave both sides waiting for an answer. The tie is broken by role:
// the callee takes back its own offer and answers the caller's, while the caller ignores the one
// it receives.
TEST_F(CallConnections, WhenBothRestartTheCallersRestartWins) {
    placeAndAnswer();
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    int told = 0;
    QObject::connect(&a, &VeltoCalls::restartDone, &a, [&told] { ++told; });
    // No time passes between the two starts, so neither side has heard of the other's restart when
    // it begins its own.
    startTask("caller restart", a.connection().restart(false));
    startTask("callee restart", b.connection().restart(false));
    time.advance(2s);
    // One restart completed on each side: the callee's own was dropped for the caller's.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(a.connection().restarts(), 1);
    EXPECT_EQ(b.connection().restarts(), 1);
    FakeRtcConnection& caller = connectionOf(a);
    FakeRtcConnection& callee = connectionOf(b);
    // The rollback withdraws the callee's pending offer. A connection that has a local offer open
    // cannot take a remote one before that.
    EXPECT_EQ(callee.rollbacks, 1);
    EXPECT_EQ(caller.rollbacks, 0);
    EXPECT_EQ(callee.remoteTypes.last(), "offer");   // the caller's restart, answered
    EXPECT_EQ(caller.remoteTypes.last(), "answer");  // and that answer applied
    // The callee's offer was not applied on the caller's side at any point, not merely overtaken
    // later.
    EXPECT_EQ(caller.remoteTypes.count("offer"), 0);
}

TEST_F(CallConnections, AHangUpTravelsOnTheControlChannelAndIsLogged) {
    placeAndAnswer(true);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    ASSERT_TRUE(a.control().open());
    ASSERT_TRUE(b.control().open());
    EXPECT_EQ(a.state().status, QString("Connected directly"));
    // Fills the call up to exactly 65 s whatever the set-up took: with 800 ms already on the clock
    // this advances 64.2 s. The duration and the "1:05" below rely on it.
    time.advance(std::chrono::milliseconds(65s) - a.state().length());
    const QString id = *a.state().callId;
    a.hangUp();
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    // One millisecond is enough for the control channel.
    time.advance(1ms);
    // The bye went on the channel, ahead of its chat copy, and was acknowledged there.
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().status, QString("Call ended."));
    auto& sentByA = connectionOf(a).channels.front()->sent;
    auto& sentByB = connectionOf(b).channels.front()->sent;
    EXPECT_THAT(sentByA, ::testing::Contains(QStringLiteral("bye ") + id + QStringLiteral(" hangup")));
    EXPECT_THAT(sentByB, ::testing::Contains(QStringLiteral("bye-ack ") + id));
    // The acknowledgement ends the wait for it, so the connection closes right away instead of
    // using up the time allowed for an unanswered bye.
    EXPECT_TRUE(connectionOf(a).closed);

    time.advance(1s);
    // One record for one call, even though the bye went out by two ways.
    ASSERT_EQ(network.device(a).logged.size(), 1u);
    const Json& record = network.device(a).logged.front();
    EXPECT_EQ(json::text(record, "callId"), id);
    EXPECT_EQ(json::integerOr(record, "peerUserId"), bea);
    EXPECT_TRUE(json::flag(record, "outgoing"));
    EXPECT_TRUE(json::flag(record, "video"));
    EXPECT_EQ(json::integerOr(record, "durationSeconds"), 65);
    EXPECT_TRUE(record.contains("connectedAt"));
    EXPECT_EQ(json::text(record, "outcome"), "completed");
    ASSERT_EQ(network.device(a).lines.size(), 1u);
    EXPECT_EQ(network.device(a).lines.front().text, "Outgoing Velto video call, 1:05");
    // The id of the chat line is made from the call id, so the line can be matched to its call.
    EXPECT_EQ(network.device(a).lines.front().id, QStringLiteral("call") + id);
    // Both sides write a line of their own, each from its view: outgoing for Ada, incoming for
    // Bea.
    ASSERT_EQ(network.device(b).lines.size(), 1u);
    EXPECT_EQ(network.device(b).lines.front().text, "Incoming Velto video call, 1:05");
    // The bye-ack by chat stopped the bye's repeats.
    const qsizetype posted = network.posted.size();
    time.advance(10s);
    // A bye that was still being repeated would make the list of posted signals longer within
    // these ten seconds.
    EXPECT_EQ(network.posted.size(), posted);
}

TEST_F(CallConnections, AnUnansweredByeWaitsAtMostItsTimeBeforeTheConnectionCloses) {
    placeAndAnswer();
    ASSERT_TRUE(a.control().open());
    // Ada's side of the channel counted as open just before, so she sends her bye and waits for an
    // acknowledgement that cannot come.
    connectionOf(b).channels.front()->close();  // b hears nothing on the channel from now on
    network.chatDown = true;                     // nor by chat
    network.serviceDown = true;
    a.hangUp();
    // The wait lies between 700 ms and 850 ms: the connection is still open at the first check and
    // closed at the second. Closing earlier could cut off the bye, and without a limit a silent
    // peer would hold the connection open.
    time.advance(700ms);
    EXPECT_FALSE(connectionOf(a).closed);
    time.advance(150ms);
    EXPECT_TRUE(connectionOf(a).closed);
    // The service is down: the record is not kept, the chat line still goes in.
    time.advance(1s);
    EXPECT_TRUE(network.device(a).logged.empty());
    ASSERT_EQ(network.device(a).lines.size(), 1u);
    // The call was hung up about a second after the answer and had no full second of talk, hence
    // 0:00.
    EXPECT_EQ(network.device(a).lines.front().text, "Outgoing Velto call, 0:00");
}

}  // namespace
}  // namespace velto::test
