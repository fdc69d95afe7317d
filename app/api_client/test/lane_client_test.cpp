// Which lane each request takes, seen from the test service: the client port of the
// connection that carried each call tells the lanes apart.
#include "api_client/src/lane_client.h"
#include "api_test_support.h"
#include "toolkit_core/src/clock.h"

#include <QProcess>
#include <qcoro/qcorotask.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::startService;
using testing_support::waitUntil;

class LaneClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        LaneClient::keepWarm = false;
        startService(service);
        const QString base = service.baseUrl();
        lanes = std::make_unique<LaneClient>([base] { return base; });
    }

    QUrl url(const QString& path) const { return QUrl(service.baseUrl() + path); }

    // Sends and waits for the answer's status; the body is left unread, so the lane stays busy.
    std::unique_ptr<LaneStream> open(const QString& path, const HttpHeaders& headers = {}) {
        const int before = int(service.requests().size());
        auto stream = runToEnd(lanes->get(url(path), headers));
        EXPECT_EQ(service.requests().size(), before + 1);
        return stream;
    }

    // Sends without waiting: for requests that must queue behind a busy lane.
    void start(const QString& path, std::shared_ptr<std::unique_ptr<LaneStream>> into) {
        startTask("test", [](LaneClient* lanes, QUrl url, std::shared_ptr<std::unique_ptr<LaneStream>> into) -> QCoro::Task<> {
            *into = co_await lanes->get(url);
        }(lanes.get(), url(path), into));
    }

    quint16 portOf(int index) const { return service.requests().at(index).clientPort; }
    quint16 lastPort() const { return service.requests().last().clientPort; }

    TestService service;
    std::unique_ptr<LaneClient> lanes;
};

TEST_F(LaneClientTest, OneLaneReusesItsConnection) {
    auto first = open("/api/test/ok");
    EXPECT_EQ(runToEnd(first->readAll()), R"({"ok":true})");
    auto second = open("/api/test/ok");
    EXPECT_EQ(portOf(0), portOf(1));
    EXPECT_EQ(lanes->extraLaneCount(), 0);
}

TEST_F(LaneClientTest, ABusyMainLaneSendsTheNextCallOnAnExtraLane) {
    auto held = open("/api/test/ok");  // never read: the main lane stays busy
    auto other = open("/api/test/ok");
    EXPECT_NE(portOf(0), portOf(1));
    EXPECT_EQ(lanes->extraLaneCount(), 1);

    // Once read, the main lane is free again and takes the next call on its connection.
    runToEnd(held->readAll());
    auto again = open("/api/test/ok");
    EXPECT_EQ(portOf(2), portOf(0));
}

TEST_F(LaneClientTest, AFifthExtraCallSharesTheLeastBusyLaneAndWaitsItsTurn) {
    std::vector<std::unique_ptr<LaneStream>> held;
    for (int i = 0; i < 5; ++i) held.push_back(open("/api/test/ok"));  // main and four extra lanes
    EXPECT_EQ(lanes->extraLaneCount(), 4);
    QSet<quint16> ports;
    for (int i = 0; i < 5; ++i) ports.insert(portOf(i));
    EXPECT_EQ(ports.size(), 5);

    // All four extra lanes are busy once: the first made is the least busy, then the second.
    auto sixth = std::make_shared<std::unique_ptr<LaneStream>>();
    auto seventh = std::make_shared<std::unique_ptr<LaneStream>>();
    start("/api/test/ok", sixth);
    start("/api/test/ok", seventh);
    settleEventLoop();
    EXPECT_EQ(lanes->extraLaneCount(), 4);
    EXPECT_EQ(service.requests().size(), 5);  // both wait for their lane's connection

    runToEnd(held[1]->readAll());
    ASSERT_TRUE(waitUntil([&] { return bool(*sixth); }));
    EXPECT_EQ(lastPort(), portOf(1));
    held[2].reset();  // abandoning an answer frees its lane too
    ASSERT_TRUE(waitUntil([&] { return bool(*seventh); }));
    EXPECT_EQ(lastPort(), portOf(2));
}

TEST_F(LaneClientTest, TheLongPollTakesThePollLaneOnlyWhileTheMainLaneIsBusy) {
    const HttpHeaders poll{{"X-Connection-Id", "c1"}};
    auto first = open("/api/messages", poll);  // main lane idle: the poll takes it
    runToEnd(first->readAll());
    auto held = open("/api/test/ok");
    EXPECT_EQ(portOf(1), portOf(0));

    auto second = open("/api/messages", poll);
    EXPECT_NE(portOf(2), portOf(0));
    EXPECT_EQ(lanes->extraLaneCount(), 0);

    // Other calls never use the poll lane.
    auto plain = open("/api/test/ok");
    EXPECT_EQ(lanes->extraLaneCount(), 1);
    EXPECT_NE(portOf(3), portOf(2));
    EXPECT_NE(portOf(3), portOf(0));
}

TEST_F(LaneClientTest, ResetFailsWhatIsInFlightAndStartsFreshLanes) {
    auto done = open("/api/test/ok");
    runToEnd(done->readAll());
    service.injectFault("GET", "/api/test/slow", ServiceFault::delayed(60s));
    auto inFlight = std::make_shared<std::unique_ptr<LaneStream>>();
    auto failed = std::make_shared<QString>();
    startTask("test", [](LaneClient* lanes, QUrl url, std::shared_ptr<QString> failed) -> QCoro::Task<> {
        try {
            co_await lanes->get(url);
        } catch (const HttpTransportError& error) {
            *failed = QString::fromUtf8(error.what());
        }
    }(lanes.get(), url("/api/test/slow"), failed));
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2; }));

    lanes->reset();
    ASSERT_TRUE(waitUntil([&] { return !failed->isEmpty(); }));
    EXPECT_THAT(failed->toStdString(), ::testing::HasSubstr("/api/test/slow"));

    auto fresh = open("/api/test/ok");
    EXPECT_NE(lastPort(), portOf(0));
    EXPECT_NE(lastPort(), portOf(1));
}

TEST_F(LaneClientTest, KeepsTheMainLanesWarmOnlyWhileInUse) {
    VirtualTime time;
    LaneClient::keepWarm = true;
    const QString base = service.baseUrl();
    LaneClient warmed([base] { return base; });
    auto first = runToEnd(warmed.get(url("/api/test/ok")));
    runToEnd(first->readAll());
    auto heads = [&] { return service.requestsTo("HEAD", "/robots.txt").size(); };

    time.advance(90s);  // within 99 s of traffic: both idle main lanes are warmed
    ASSERT_TRUE(waitUntil([&] { return heads() == 2; }));
    time.advance(90s);  // 180 s since the last call: the app is idle
    settleEventLoop();
    EXPECT_EQ(heads(), 2);
    LaneClient::keepWarm = false;
}

TEST(LaneClientExit, NoNetworkThreadOutlivesTheApplicationObject) {
    QProcess probe;
    probe.start(QStringLiteral(VELTO_LANE_EXIT_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
}

TEST(LaneClientPoll, IsThePollOnlyForAGetOfMessagesWithAConnectionId) {
    const QUrl messages("http://h/api/messages?after=3");
    EXPECT_TRUE(LaneClient::isPoll(HttpRequest{"GET", messages, {{"x-connection-id", "1"}}, {}, {}}));
    EXPECT_TRUE(LaneClient::isPoll(HttpRequest{"GET", messages, {{"X-Connection-Id", "1"}}, {}, {}}));
    EXPECT_FALSE(LaneClient::isPoll(HttpRequest{"POST", messages, {{"X-Connection-Id", "1"}}, {}, {}}));
    EXPECT_FALSE(LaneClient::isPoll(HttpRequest{"GET", messages, {}, {}, {}}));
    EXPECT_FALSE(LaneClient::isPoll(HttpRequest{"GET", QUrl("http://h/api/messages/4"), {{"X-Connection-Id", "1"}}, {}, {}}));
}

}  // namespace
}  // namespace velto
