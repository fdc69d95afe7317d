// Direct links on GStreamer connections over 127.0.0.1: a route probe between two devices that
// reads its technique from the ICE agent, and a connection through relay servers only, with the
// list and the time-limited credentials the local test service hands out, against a TURN server
// (coturn) of the test's own.
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/services/direct_links/call_probe.h"
#include "chat_advanced/src/services/direct_links/call_relay.h"
#include "chat_advanced/src/services/direct_links/router_check.h"
#include "test_service.h"
#include "tests/support/wait_for_calls.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QFile>
#include <algorithm>
#include <list>
#include <map>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

constexpr int relayWaitMs = 30000;

quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

quint16 freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A TURN server on 127.0.0.1 with a private configuration, sharing the test service's secret;
// its clients reach it over UDP, or over TCP only.
class TurnServer {
public:
    explicit TurnServer(bool tcpOnly = false) : tcpOnly(tcpOnly) {}

    // A few tries: a port found free may be taken before the server binds it.
    bool start() {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (startOnce()) return true;
        return false;
    }
    bool startOnce() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("turnserver"));
        if (program.isEmpty() || !dir.isValid()) return false;
        stop();
        port = tcpOnly ? freeTcpPort() : freeUdpPort();
        quint16 relays = freeUdpPort();
        while (port >= relays && port <= relays + 20) relays = freeUdpPort();
        QFile config(dir.filePath("turnserver.conf"));
        if (!config.open(QIODevice::WriteOnly)) return false;
        config.close();
        output.clear();
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{"-c", config.fileName(), "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
                              QStringLiteral("--listening-port=%1").arg(port),
                              QStringLiteral("--min-port=%1").arg(relays), QStringLiteral("--max-port=%1").arg(relays + 20),
                              "--use-auth-secret", "--static-auth-secret=velto-test-relay", "--realm=velto.test",
                              "--allow-loopback-peers", "--no-cli", "--no-tls", "--no-dtls", "--log-file=stdout",
                              "--simple-log", QStringLiteral("--pidfile=%1").arg(dir.filePath("turn.pid")),
                              QStringLiteral("--userdb=%1").arg(dir.filePath("turndb"))};
        arguments.append(tcpOnly ? QStringLiteral("--no-udp") : QStringLiteral("--no-tcp"));
        process.start(program, arguments);
        if (!process.waitForStarted(5000)) return false;
        if (tcpOnly) return readyOverTcp();
        // Ready when it answers a STUN Binding request on its port.
        QUdpSocket asking;
        asking.bind(QHostAddress::LocalHost, 0);
        const QByteArray request = RouterCheck::bindingRequest(QByteArray(12, 'r'));
        const bool answered = QTest::qWaitFor([&] {
            output += process.readAll();
            if (asking.hasPendingDatagrams()) return true;
            asking.writeDatagram(request, QHostAddress::LocalHost, port);
            return process.state() == QProcess::NotRunning;
        }, 5000);
        return answered && process.state() == QProcess::Running;
    }
    // Ready when it takes a TCP connection on its port.
    bool readyOverTcp() {
        return QTest::qWaitFor([&] {
            output += process.readAll();
            if (process.state() == QProcess::NotRunning) return true;
            QTcpSocket asking;
            asking.connectToHost(QHostAddress::LocalHost, port);
            return asking.waitForConnected(200);
        }, 5000) && process.state() == QProcess::Running;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
    }
    ~TurnServer() { stop(); }

    bool tcpOnly = false;
    QTemporaryDir dir;
    QProcess process;
    QByteArray output;
    quint16 port = 0;
};

struct Side {
    Side(GstWebRtc& rtc, std::vector<RtcIceServer> relays) {
        RtcConfiguration configuration;
        configuration.iceServers = std::move(relays);
        configuration.iceTransportPolicy = QStringLiteral("relay");
        connection = rtc.createPeerConnection(configuration);
        RtcDataChannelInit init;
        init.negotiated = true;
        init.id = 7;
        channel = connection->createDataChannel(QStringLiteral("ctl"), init);
        channel->onMessage = [this](const QString& text) { heard.append(text); };
        connection->onIceCandidate = [this](const std::optional<RtcIceCandidate>& candidate) {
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
    if (QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty()) GTEST_SKIP() << "coturn is not installed";
    ASSERT_TRUE(turn.start()) << turn.output.toStdString();
    TestService service;
    ASSERT_TRUE(service.start());
    service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
    service.store("relay") = Json{{"turnPort", turn.port}};
    CallRelay relay(CallRelay::Setup{std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s),
                                     [] { return QStringLiteral("tok-ada"); }, [] { return qint64(11); }});
    const std::vector<RtcIceServer> relays = waitForTask(relay.servers());
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_TRUE(relays[0].username.contains(u':'));  // it travels percent-encoded in the TURN address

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
    a.channel->send(QStringLiteral("through the relay"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.heard.contains("through the relay"); }, relayWaitMs));
    EXPECT_EQ(CallProbe::techniqueOf(waitForTask(a.connection->getStats())), "relay-udp");
    a.connection->close();
    b.connection->close();
}

// A relay server its clients reach over TCP only, with "?transport=tcp" addresses in the relay
// list: a data channel connects through it and carries a text.
TEST(RelayOnly, AChannelThroughATurnServerReachedOverTcpOnly) {
    if (QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty()) GTEST_SKIP() << "coturn is not installed";
    TurnServer turn(true);
    ASSERT_TRUE(turn.start()) << turn.output.toStdString();
    TestService service;
    ASSERT_TRUE(service.start());
    service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
    service.store("relay") = Json{{"turnPort", turn.port}};
    CallRelay relay(CallRelay::Setup{std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s),
                                     [] { return QStringLiteral("tok-ada"); }, [] { return qint64(11); }});
    std::vector<RtcIceServer> relays = waitForTask(relay.servers());
    ASSERT_EQ(relays.size(), 1u);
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
    a.connection->close();
    b.connection->close();
}

TEST(GstProbe, TwoDevicesFindTheDirectWayAndTheProberStoresIt) {
    TestService service;
    ASSERT_TRUE(service.start());
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    std::map<qint64, std::unique_ptr<CallProbe>> probes;
    std::list<Timer> deliveries;
    std::vector<std::shared_ptr<RtcPeerConnection>> made;
    const auto make = [&](qint64 me, qint64 them, const QString& token) {
        service.devices().add(ServiceDevice{token, me, token});
        CallProbe::Setup setup;
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s);
        setup.token = [token] { return token; };
        setup.account = [me] { return me; };
        setup.isFriend = [them](qint64 member) { return member == them; };
        setup.isBlocked = [](qint64) { return false; };
        setup.hidesFrom = [](qint64) { return false; };
        setup.presentNow = [](qint64) { return true; };
        setup.callAllows = [](qint64) { return true; };
        setup.send = [&, me](qint64 to, QString id, QString type, QString sdp, QStringList lan) -> QCoro::Task<> {
            const Json signal{{"type", type.toStdString()}, {"id", id.toStdString()}, {"from", me},
                              {"sdp", sdp.toStdString()}, {"lan", lan.join(u'\n').toStdString()}};
            deliveries.push_back(Timer::singleShot(0ms, [&, to, signal] { probes.at(to)->heard(signal); }));
            co_return;
        };
        setup.connection = [&] { return made.emplace_back(rtc.createPeerConnection(RtcConfiguration{})); };
        probes[me] = std::make_unique<CallProbe>(std::move(setup));
    };
    make(11, 22, QStringLiteral("tok-ada"));
    make(22, 11, QStringLiteral("tok-bea"));

    EXPECT_EQ(waitForTask(probes.at(11)->probe(22)), CallRoute::direct);
    EXPECT_EQ(probes.at(11)->entryOf(22)->technique, "host-udp");
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes.at(22)->routeOf(11).has_value(); }, relayWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("PUT", CallProbe::routePath).isEmpty(); }, relayWaitMs));
    testing::waitForCalls();
    EXPECT_EQ(json::text(*json::parse(service.requestsTo("PUT", CallProbe::routePath).first().body), "technique"), "host-udp");
    // The answering side lets its connection go a second after its result.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(made.begin(), made.end(), [](const auto& connection) {
            return connection->connectionState() == RtcPeerConnectionState::closed;
        });
    }, relayWaitMs));
    EXPECT_EQ(made.size(), 2u);
}

}  // namespace
}  // namespace velto
