// Direct signals: the probe relay of the local test service, the table of takers, and adding
// the other side's private candidates.
#include "api_client/src/api_exception.h"
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_simple/src/server/socket_frame.h"
#include "test_service.h"
#include "tests/support/fake_peer_connection.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr qint64 prober = 11;
constexpr qint64 receiver = 22;

// The status of the service's refusal, 0 when the call went through.
QCoro::Task<int> refusal(QCoro::Task<> call) {
    try {
        co_await call;
    } catch (const ApiException& failure) {
        co_return failure.status;
    }
    co_return 0;
}

// DirectSignals keeps its service and its takers in static state, so what a test sets there would
// carry over into the next one unless TearDown undoes it.
class DirectSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add(ServiceDevice{QStringLiteral("tok-prober"), prober, QStringLiteral("a1")});
        service.devices().add(ServiceDevice{QStringLiteral("tok-receiver"), receiver, QStringLiteral("b1")});
        // The token is read through the fixture at the time of a call, so a test changes devices
        // by assigning the field. The function holds this fixture's address and must not stay
        // installed after it.
        DirectSignals::service() = {std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)),
                                    [this] { return token; }};
    }
    void TearDown() override {
        DirectSignals::service() = saved;
        // The tests' takers capture local variables that are gone by now, so takers that do
        // nothing replace them.
        DirectSignals::on({"probe", "live", ""}, [](const Json&) {});
    }
    // Needs at least one recorded POST with a readable JSON body, as neither is checked here.
    Json bodyOfLastPost() const { return *json::parse(service.requestsTo("POST", DirectSignals::path).last().body); }

    TestService service;
    // Copied while the fixture is constructed, before SetUp puts the test's own service in place.
    DirectSignals::Service saved = DirectSignals::service();
    QString token = QStringLiteral("tok-prober");
};

TEST_F(DirectSignalsTest, APostedProbeReachesTheReceiverWithItsSenderInTheNextFetch) {
    waitForTask(DirectSignals::send(receiver, "p1", "probe", "v=0 offer", {"candidate:1 1 udp 1 192.168.1.5 5000 typ host"}));
    EXPECT_EQ(json::text(bodyOfLastPost(), "lan"), "candidate:1 1 udp 1 192.168.1.5 5000 typ host");
    // Without candidates the "lan" key is left out of the body, while "sdp" is still there.
    waitForTask(DirectSignals::send(receiver, "p2", "probe", "", {}));
    const Json plain = bodyOfLastPost();
    EXPECT_FALSE(plain.contains("lan"));
    EXPECT_TRUE(plain.contains("sdp"));

    std::vector<Json> heard;
    DirectSignals::on({"probe"}, [&](const Json& probe) { heard.push_back(probe); });
    // From here on the calls are the receiver's. The taker is already registered, because fetch()
    // hands the probes out itself.
    token = QStringLiteral("tok-receiver");
    waitForTask(DirectSignals::fetch());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(json::integerOr(heard[0], "from"), prober);
    EXPECT_EQ(json::text(heard[0], "id"), "p1");
    EXPECT_EQ(json::text(heard[1], "id"), "p2");
    waitForTask(DirectSignals::fetch());  // fetched probes are not handed out again
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DirectSignalsTest, AReceiverWhoseSocketIsOpenHearsTheProbeInAProbesFrame) {
    QWebSocket socket;
    QStringList frames;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { frames.append(text); });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/background?token=tok-receiver&after=0").arg(service.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    // Drops what arrived while connecting, so the search below sees frames from after this point.
    frames.clear();

    waitForTask(DirectSignals::send(receiver, "p1", "probe", "v=0", {}));
    // The frame may already have arrived while send() was awaited. It waits in the list as text
    // until it is dispatched below, so registering the taker this late loses nothing.
    std::vector<Json> heard;
    DirectSignals::on({"probe"}, [&](const Json& probe) { heard.push_back(probe); });
    // The condition is tried repeatedly and has a side effect. It returns true right after
    // dispatching the first frame of probes, which ends the wait and keeps the probe from being
    // heard twice.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& text : frames) {
            const SocketFrame frame = SocketFrame::decode(text);
            if (const auto* probes = std::get_if<SocketFrame::Probes>(&frame.kind)) {
                DirectSignals::dispatch(probes->probes);
                return true;
            }
        }
        return false;
    }, 5000));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(json::integerOr(heard[0], "from"), prober);
    EXPECT_EQ(json::text(heard[0], "sdp"), "v=0");
    socket.close();
}

TEST_F(DirectSignalsTest, AProbeToAnUnknownMemberFailsToItsCallerAndNoTokenMeansNoFetch) {
    // No device was added for member 999, so the service refuses, and the refusal reaches whoever
    // awaits send().
    EXPECT_EQ(waitForTask(refusal(DirectSignals::send(999, "p1", "probe", "v=0", {}))), 404);

    token.clear();
    // Forgets the earlier requests, so the check below judges this fetch alone.
    service.clearRequests();
    waitForTask(DirectSignals::fetch());
    EXPECT_TRUE(service.requestsTo("GET", DirectSignals::path).isEmpty());
}

TEST_F(DirectSignalsTest, DispatchHandsEachProbeToItsTakerAndGoesOnPastAFailure) {
    QStringList heard;
    DirectSignals::on({"probe", "live"}, [&](const Json& probe) {
        heard.append(json::text(probe, "id"));
        // The id is recorded before the throw, so "bad" shows that the taker was reached and the
        // debug line shows what became of its exception.
        if (json::text(probe, "id") == "bad") throw std::runtime_error("unreadable");
    });
    // A later registration replaces the earlier one for its type: "live" moves to this taker,
    // "probe" stays with the first.
    DirectSignals::on({"live"}, [&](const Json& probe) { heard.append("live " + json::text(probe, "id")); });
    DebugLineCapture lines;
    // The probe without a type and the one of type "beam" find no taker and are passed over
    // without a debug line. "bad" leaves the single line, and the two after it are still delivered
    // in order.
    DirectSignals::dispatch({Json{{"id", "untyped"}}, Json{{"type", "beam"}, {"id", "unknown"}},
                             Json{{"type", "probe"}, {"id", "bad"}}, Json{{"type", "live"}, {"id", "2"}},
                             Json{{"type", "probe"}, {"id", "3"}}});
    EXPECT_EQ(heard, QStringList({"bad", "live 2", "3"}));
    EXPECT_EQ(lines.lines(), QStringList({"direct signal: unreadable"}));
}

// The text is split at line breaks. A leading "a=" and surrounding spaces are taken off, and the
// blank line is skipped, so three lines give two candidates.
TEST_F(DirectSignalsTest, TheirCandidatesAreAddedLineByLine) {
    auto connection = std::make_shared<test::FakeRtcConnection>(RtcConfiguration{});
    waitForTask(DirectSignals::addLan(connection, Json("a=candidate:1 1 udp 1 10.0.0.2 5000 typ host\n  \n"
                                                       "candidate:2 1 udp 1 10.0.0.3 5001 typ host ")));
    EXPECT_EQ(connection->added, QStringList({"candidate:1 1 udp 1 10.0.0.2 5000 typ host",
                                              "candidate:2 1 udp 1 10.0.0.3 5001 typ host"}));
    // A number or an array in place of the text adds nothing and raises no error, so the count
    // stays at two.
    waitForTask(DirectSignals::addLan(connection, Json(5)));
    waitForTask(DirectSignals::addLan(connection, Json::array({"candidate:3"})));
    EXPECT_EQ(connection->added.size(), 2);
}

}  // namespace
}  // namespace velto
