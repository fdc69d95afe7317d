// Direct links on GStreamer connections over 127.0.0.1: a route probe between two devices that
// reads its technique from the ICE agent, and a connection through relay servers only, with the
// list and the time-limited credentials the local test service hands out, against a TURN server
// (coturn) of the test's own.
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "chat_advanced/src/calls/direct_links/router_check.h"
#include "chat_advanced/test/direct_links/fixed_relay_account.h"
#include "test_service.h"
#include "tests/support/wait_for_calls.h"
#include "toolkit_core/src/tasks.h"
#include "turn_server.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <algorithm>
#include <list>
#include <map>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::FixedAccount;
using test::TurnServer;

// The limit for a single wait, not for a whole test; a wait ends as soon as its condition holds.
constexpr int relayWaitMs = 30000;

// One line of JSON for an entry, printed when a technique is not the expected one.
std::string reportText(const RtcStatsReport& stats) {
    std::string text;
    for (const Json& entry : stats.values()) text += json::dump(entry) + "\n";
    return text;
}

// One end of a connection. Its handlers capture its address, so a Side has to stay where it was
// constructed and must not be copied or moved.
struct Side {
    Side(GstWebRtc& rtc, std::vector<RtcIceServer> relays) {
        RtcConfiguration configuration;
        configuration.iceServers = std::move(relays);
        // Leaves the connection no host or server-reflexive candidates, so it can only come about
        // through the relay servers.
        configuration.iceTransportPolicy = QStringLiteral("relay");
        connection = rtc.createPeerConnection(configuration);
        RtcDataChannelInit init;
        // With a channel agreed in advance, both ends create it themselves under the same id and
        // neither waits for the other to announce it. It is created here, before any offer, so
        // that the offer already describes a data channel.
        init.negotiated = true;
        init.id = 7;
        channel = connection->createDataChannel(QStringLiteral("ctl"), init);
        channel->onMessage = [this](const QString& text) { heard.append(text); };
        connection->onIceCandidate = [this](const std::optional<RtcIceCandidate>& candidate) {
            // An empty candidate marks the end of gathering and is not passed on. Candidates found
            // before the two sides are linked would be lost, so other has to be set before a local
            // description starts the gathering.
            if (candidate && other) {
                candidates.append(candidate->candidate);
                startTask(QStringLiteral("candidate"), other->connection->addIceCandidate(*candidate));
            }
        };
    }
    bool connected() const { return connection->connectionState() == RtcPeerConnectionState::connected; }

    std::shared_ptr<RtcPeerConnection> connection;
    std::shared_ptr<RtcDataChannel> channel;
    Side* other = nullptr;
    QStringList candidates;
    QStringList heard;
};

TEST(RelayOnly, AConnectionThroughTheTurnServerWithTheCredentialsTheServiceHandedOut) {
    TurnServer turn;
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    ASSERT_TRUE(turn.start()) << turn.output.toStdString();
    TestService service;
    ASSERT_TRUE(service.start());
    service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
    // The service builds its relay list from this port, so the list points at the TURN server
    // started above, which has to be running first to have its port known.
    service.store("relay") = Json{{"turnPort", turn.port}};
    FixedAccount ada(QStringLiteral("tok-ada"), 11);
    CallRelay relay(ada, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    const std::vector<RtcIceServer> relays = waitForTask(relay.servers());
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_TRUE(relays[0].username.contains(u':'));  // it travels percent-encoded in the TURN address

    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc, relays), b(rtc, relays);
    // Linked in both directions before the first description is set, so that no candidate is found
    // without a place to go.
    a.other = &b;
    b.other = &a;
    // The order is fixed: the second side can answer only once it has the offer as its remote
    // description, and the first side takes the answer last. Candidates travel alongside through
    // the handlers.
    const RtcSessionDescription offer = waitForTask(a.connection->createOffer({}));
    waitForTask(a.connection->setLocalDescription(offer));
    waitForTask(b.connection->setRemoteDescription(offer));
    const RtcSessionDescription answer = waitForTask(b.connection->createAnswer());
    waitForTask(b.connection->setLocalDescription(answer));
    waitForTask(a.connection->setRemoteDescription(answer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, relayWaitMs))
        << "offered: " << a.candidates.join(" | ").toStdString() << "\nTURN server: " << turn.output.toStdString();
    // A candidate of another type would mean that the policy was not kept, even if the chosen
    // route ran through the relay.
    for (const QString& candidate : a.candidates + b.candidates) EXPECT_TRUE(candidate.contains(" typ relay")) << candidate.toStdString();

    // A connected transport does not yet mean an open channel, and sending has to wait for the
    // latter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.channel->readyState() == RtcDataChannelState::open; }, relayWaitMs));
    a.channel->send(QStringLiteral("through the relay"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.heard.contains("through the relay"); }, relayWaitMs));
    // Both ends must read the same technique from their own statistics, as either may be the one
    // to report it.
    for (Side* side : {&a, &b}) {
        const RtcStatsReport stats = waitForTask(side->connection->getStats());
        EXPECT_EQ(CallProbe::techniqueOf(stats), "relay-udp") << reportText(stats);
    }
    // Closed while both sides still exist, because the handlers of one reach into the other.
    a.connection->close();
    b.connection->close();
}

// A relay server its clients reach over TCP only, with "?transport=tcp" addresses in the relay
// list: a data channel connects through it, carries a text and says it runs over TCP.
TEST(RelayOnly, AChannelThroughATurnServerReachedOverTcpOnly) {
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    TurnServer turn(true);
    ASSERT_TRUE(turn.start()) << turn.output.toStdString();
    TestService service;
    ASSERT_TRUE(service.start());
    service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
    service.store("relay") = Json{{"turnPort", turn.port}};
    FixedAccount ada(QStringLiteral("tok-ada"), 11);
    CallRelay relay(ada, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    std::vector<RtcIceServer> relays = waitForTask(relay.servers());
    ASSERT_EQ(relays.size(), 1u);
    // The list comes with UDP addresses, which this server does not serve. An address ending in
    // "?transport=udp" now ends in "?transport=tcp"; host, port and credentials stay as they were
    // handed out.
    for (QString& url : relays[0].urls) url.replace(QLatin1String("transport=udp"), QLatin1String("transport=tcp"));

    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc, relays), b(rtc, relays);
    a.other = &b;
    b.other = &a;
    const RtcSessionDescription offer = waitForTask(a.connection->createOffer({}));
    waitForTask(a.connection->setLocalDescription(offer));
    waitForTask(b.connection->setRemoteDescription(offer));
    const RtcSessionDescription answer = waitForTask(b.connection->createAnswer());
    waitForTask(b.connection->setLocalDescription(answer));
    waitForTask(a.connection->setRemoteDescription(answer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, relayWaitMs))
        << "offered: " << a.candidates.join(" | ").toStdString() << "\nTURN server: " << turn.output.toStdString();
    for (const QString& candidate : a.candidates + b.candidates) EXPECT_TRUE(candidate.contains(" typ relay")) << candidate.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.channel->readyState() == RtcDataChannelState::open; }, relayWaitMs));
    a.channel->send(QStringLiteral("through the relay over TCP"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.heard.contains("through the relay over TCP"); }, relayWaitMs));
    // The technique names how the relay is reached: the same kind of route as in the test before,
    // but "relay-tcp" instead of "relay-udp".
    for (Side* side : {&a, &b}) {
        const RtcStatsReport stats = waitForTask(side->connection->getStats());
        EXPECT_EQ(CallProbe::techniqueOf(stats), "relay-tcp") << reportText(stats);
    }
    a.connection->close();
    b.connection->close();
}

// A device of `me` whose only friend is `them`, its probes carried to the other's at once.
struct GstProbeDevice final : CallProbeHost {
    GstProbeDevice(qint64 me, qint64 them, QString deviceToken, std::function<void(qint64 to, Json signal)> carry,
                   std::function<std::shared_ptr<RtcPeerConnection>()> connect)
        : me(me), them(them), deviceToken(std::move(deviceToken)), carry(std::move(carry)), connect(std::move(connect)) {}

    QString token() const override { return deviceToken; }
    qint64 account() const override { return me; }
    // With the fixed answers that follow, nothing but friendship decides whether a probe may run:
    // nobody is blocked or hidden, and everyone is present.
    bool isFriend(qint64 member) const override { return member == them; }
    bool isBlocked(qint64) const override { return false; }
    bool hidesFrom(qint64) const override { return false; }
    bool presentNow(qint64) const override { return true; }
    bool callAllows(qint64) const override { return true; }
    // Finishes at once, so a probe does not wait for a check of the router.
    QCoro::Task<> routerCheck() override { co_return; }
    void routerAgain() override {}
    // Builds the signal as the receiver would get it, with the sender's id added. The candidates
    // are joined by line breaks into one text, the form in which the other side reads them.
    QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
        carry(to, Json{{"type", type.toStdString()}, {"id", id.toStdString()}, {"from", me}, {"sdp", sdp.toStdString()},
                       {"lan", lan.join(u'\n').toStdString()}});
        co_return;
    }
    // Nothing to collect, since carry brings the signals to the other device without being asked.
    QCoro::Task<> fetch() override { co_return; }
    std::shared_ptr<RtcPeerConnection> connection() override { return connect(); }

    qint64 me, them;
    QString deviceToken;
    std::function<void(qint64 to, Json signal)> carry;
    std::function<std::shared_ptr<RtcPeerConnection>()> connect;
};

TEST(GstProbe, TwoDevicesFindTheDirectWayAndTheProberStoresIt) {
    TestService service;
    ASSERT_TRUE(service.start());
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    // The order of these locals matters at the end of the test: the deliveries go before the
    // probes they call, and the probes before the devices they were given.
    std::map<qint64, std::unique_ptr<GstProbeDevice>> devices;
    std::map<qint64, std::unique_ptr<CallProbe>> probes;
    std::list<Timer> deliveries;
    std::vector<std::shared_ptr<RtcPeerConnection>> made;
    // Both functions made here are called long after make() has returned, so they may refer to the
    // test's locals but not to make()'s own parameters.
    const auto make = [&](qint64 me, qint64 them, const QString& token) {
        service.devices().add(ServiceDevice{token, me, token});
        const auto carry = [&](qint64 to, Json signal) {
            // The timer lets send() return before the other probe hears the signal, instead of
            // calling it from inside. Receiver and signal are copied because carry's parameters
            // are gone when it fires.
            deliveries.push_back(Timer::singleShot(0ms, [&, to, signal] { probes.at(to)->heard(signal); }));
        };
        // The test keeps a handle of its own to what the probe receives, so it can still read the
        // state after the probe has let go.
        const auto connect = [&] { return made.emplace_back(rtc.createPeerConnection(RtcConfiguration{})); };
        devices[me] = std::make_unique<GstProbeDevice>(me, them, token, carry, connect);
        probes[me] = std::make_unique<CallProbe>(*devices[me], std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    };
    // Both devices must exist before a probe starts, as a delivery looks its receiver up by id and
    // at() throws for a missing one.
    make(11, 22, QStringLiteral("tok-ada"));
    make(22, 11, QStringLiteral("tok-bea"));

    EXPECT_EQ(waitForTask(probes.at(11)->probe(22)), CallRoute::direct);
    EXPECT_EQ(probes.at(11)->entryOf(22)->technique, "host-udp");
    // The answering device comes to its own result, possibly later than the prober, so it is
    // waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes.at(22)->routeOf(11).has_value(); }, relayWaitMs));
    // The result of probe() may be there before the route has been stored, so the request is
    // awaited before its body is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("PUT", CallProbe::routePath).isEmpty(); }, relayWaitMs));
    testing::waitForCalls();
    EXPECT_EQ(json::text(*json::parse(service.requestsTo("PUT", CallProbe::routePath).first().body), "technique"), "host-udp");
    // The answering side lets its connection go a second after its result.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(made.begin(), made.end(), [](const auto& connection) {
            return connection->connectionState() == RtcPeerConnectionState::closed;
        });
    }, relayWaitMs));
    // One connection for each device and no second attempt. The count also shows that the check
    // above did not pass on an empty list.
    EXPECT_EQ(made.size(), 2u);
}

}  // namespace
}  // namespace velto
