// Repeating calls that failed in transport, on virtual time: a refused GET is tried at 0, 5,
// 15 and 25 s and then fails unreachable, after which the probe asks every 10 s until the
// service answers below 500; a POST that ran into its time-out is sent once.
#include "api_client/src/api_client.h"
#include "api_client/src/server_reachability.h"
#include "api_client/src/shared_http.h"
#include "api_test_support.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "wait_for_calls.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::startService;
using testing_support::waitUntil;

struct Outcome {
    bool done = false;
    std::optional<ApiException> failure;
};

class ApiRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        startService(service);
        qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
        client.emplace(SharedHttp::client(), service.baseUrl(), 10s);
        QObject::connect(&service, &TestService::requestLogged, [this](int index) {
            const LoggedRequest& request = service.requests().at(index);
            seen.append(QString("%1 %2 at %3").arg(request.method, request.path).arg(secondsSinceStart()));
        });
    }

    void TearDown() override {
        // What this test left on the wire (a probe of the reachability, a try) ends while its
        // service still answers. Failing once the service is gone, a probe would reset the shared
        // lanes in the next test, under its calls.
        service.answerDelayed();
        testing::waitForCalls();
        ServerReachability::instance().answered();
    }

    qint64 secondsSinceStart() const { return (Clock::nowUtc().micros() - start.micros()) / 1000000; }

    // Runs `call` without waiting for it; `outcome` tells when and how it ended.
    void run(std::function<QCoro::Task<>()> call) {
        startTask("test", [](std::function<QCoro::Task<>()> call, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            try {
                co_await call();
            } catch (const ApiException& failure) {
                outcome->failure = failure;
            }
            outcome->done = true;
        }(std::move(call), outcome));
    }

    int apiLines() const {
        return int(std::count_if(lines.lines().begin(), lines.lines().end(),
                                 [](const QString& line) { return line.startsWith("api: "); }));
    }

    VirtualTime time;
    const Timestamp start = Clock::nowUtc();
    DebugLineCapture lines;
    TestService service;
    std::optional<ApiClient> client;
    QStringList seen;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

TEST_F(ApiRetryTest, ARefusedGetIsTriedFourTimesThenTheProbeRunsUntilAnAnswerBelow500) {
    service.injectFault("GET", "/api/test/ok", ServiceFault::drop());
    run([this]() -> QCoro::Task<> { co_await client->get("/api/test/ok"); });
    QList<qint64> failedAt;
    for (const auto wait : {0s, 5s, 10s, 10s}) {
        const int before = apiLines();
        time.advance(wait);
        ASSERT_TRUE(waitUntil([&] { return apiLines() == before + 1; }));
        failedAt.append(secondsSinceStart());
    }
    EXPECT_EQ(failedAt, QList<qint64>({0, 5, 15, 25}));
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->failure->kind, ApiError::unreachable);
    EXPECT_EQ(outcome->failure->status, 0);
    EXPECT_EQ(outcome->failure->message, "127.0.0.1 isn\u2019t answering right now. We\u2019ll keep trying.");
    EXPECT_FALSE(ServerReachability::instance().reachable());

    // The probe: 503 changes nothing, 404 counts as an answer, and then it stops.
    service.injectFault("HEAD", "/robots.txt", ServiceFault::answer(503).times(2));
    service.injectFault("HEAD", "/robots.txt", ServiceFault::answer(404).times(1));
    for (int probe = 0; probe < 3; ++probe) {
        // The probe before must have read its answer: its own limit is on this clock.
        testing::waitForCalls();
        time.advance(10s);
        ASSERT_TRUE(waitUntil([&] { return service.requestsTo("HEAD", "/robots.txt").size() == probe + 1 &&
                                           service.requests().last().status != 0; }));
        if (probe == 2) {
            ASSERT_TRUE(waitUntil([] { return ServerReachability::instance().reachable(); }));
        }
        settleEventLoop();
        EXPECT_EQ(ServerReachability::instance().reachable(), probe == 2);
    }
    time.advance(60s);
    settleEventLoop();
    // Qt itself sends a request again once when the service drops a fresh connection, so each
    // try may reach the service twice; what counts is when the tries start.
    seen.removeDuplicates();
    EXPECT_EQ(seen, QStringList({"GET /api/test/ok at 0", "GET /api/test/ok at 5", "GET /api/test/ok at 15",
                                 "GET /api/test/ok at 25", "HEAD /robots.txt at 35", "HEAD /robots.txt at 45",
                                 "HEAD /robots.txt at 55"}));
}

TEST_F(ApiRetryTest, APostThatTimesOutIsSentOnce) {
    service.injectFault("POST", "/api/test/upload", ServiceFault::delayed(600s));
    run([this]() -> QCoro::Task<> { co_await client->post("/api/test/upload", Json::object()); });
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    time.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->failure->kind, ApiError::unreachable);
    // The reachability probe that the failure started answers within each step.
    testing::advanceOverCalls(time, 30s);
    EXPECT_EQ(service.requestsTo("POST", "/api/test/upload").size(), 1);
    EXPECT_TRUE(lines.contains("api: POST " + service.baseUrl() + "/api/test/upload: no answer within 10000 ms"));
}

TEST_F(ApiRetryTest, ARefusedPostIsSentAgainWithinTheWindow) {
    // Two tries fail (Qt sends each once more on a dropped fresh connection), the third passes.
    service.injectFault("POST", "/api/test/upload", ServiceFault::drop().times(4));
    run([this]() -> QCoro::Task<> { co_await client->post("/api/test/upload", Json::object()); });
    for (const auto wait : {0s, 5s}) {
        const int before = apiLines();
        time.advance(wait);
        ASSERT_TRUE(waitUntil([&] { return apiLines() == before + 1; }));
    }
    time.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->failure);
    seen.removeDuplicates();
    EXPECT_EQ(seen, QStringList({"POST /api/test/upload at 0", "POST /api/test/upload at 5",
                                 "POST /api/test/upload at 15"}));
}

TEST_F(ApiRetryTest, AOnceCallIsNotRepeatedAndNoLineCarriesTheToken) {
    // Nothing listens on the port of a stopped service: the connection is refused.
    quint16 closedPort = 0;
    {
        TestService stopped;
        ASSERT_TRUE(stopped.start());
        closedPort = stopped.port();
    }
    client.emplace(SharedHttp::client(), QString("http://127.0.0.1:%1").arg(closedPort), 10s);
    ApiClient::PostOptions once;
    once.once = true;
    once.token = "secret-token";
    run([this, once]() -> QCoro::Task<> { co_await client->post("/api/test/upload?token=secret-token", Json::object(), once); });
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->failure->kind, ApiError::unreachable);
    testing::advanceOverCalls(time, 30s);
    EXPECT_EQ(apiLines(), 1);
    for (const QString& line : lines.lines()) EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}

}  // namespace
}  // namespace velto
