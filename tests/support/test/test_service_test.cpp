// The local test service over real HTTP and WebSocket on 127.0.0.1.
#include "routes/account_book.h"
#include "test_service.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gmock/gmock.h>

namespace velto {
namespace {

// Upper limit for one wait, in real milliseconds; a wait ends as soon as its signal comes.
constexpr int kWaitMs = 10000;

// What the client saw of one call. The status stays 0 when no HTTP answer came, because the
// missing attribute converts to 0.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray retryAfter;
    Json json() const { return json::parse(body).value_or(Json()); }
};

// Gives each test a running service that knows one device: user 7 on "desk-1". Service and client
// share this thread, so the service answers only while the event loop runs, as it does inside a
// spy's wait().
class TestServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add({"good-token", 7, "desk-1"});
    }

    // Sends one request and blocks until its reply has finished. An empty token or body leaves out
    // the matching header, and a timeoutMs of 0 sets no transfer time-out.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& token = {},
                const QByteArray& body = {}, int timeoutMs = 0) {
        QNetworkRequest request(QUrl(service.baseUrl() + path));
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
        if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (timeoutMs > 0) request.setTransferTimeout(timeoutMs);
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that finished before the spy was made would never signal it, so the state is
        // asked first.
        EXPECT_TRUE(reply->isFinished() || finished.wait(kWaitMs));
        // An aborted reply is closed and can't be read, so its body is left empty.
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->error(), reply->isOpen() ? reply->readAll() : QByteArray(),
                      reply->rawHeader("Retry-After")};
        reply->deleteLater();
        return answer;
    }

    TestService service;
    QNetworkAccessManager network;
};

TEST_F(TestServiceTest, RefusesCallsWithoutAValidTokenAndLogsThem) {
    const Answer none = call("GET", "/api/ping");
    const Answer wrong = call("GET", "/api/ping", "stolen-token");
    EXPECT_EQ(none.status, 401);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(none.json(), Json({{"error", "sign in first"}}));

    // Stops the test when an entry is missing, before the log is indexed below.
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[1].path, "/api/ping");
    EXPECT_EQ(service.requests()[1].status, 401);
}

TEST_F(TestServiceTest, AnswersAValidTokenAndLogsTheCall) {
    const Answer answer = call("GET", "/api/ping?since=5", "good-token");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json(), Json({{"ok", true}}));

    // The log keeps the query apart from the path, so the call is found without "?since=5".
    const QList<LoggedRequest> logged = service.requestsTo("GET", "/api/ping");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].status, 200);
    EXPECT_EQ(logged[0].query.queryItemValue("since"), "5");
    // HTTP header names ignore case, so the spelling the client sent must not matter.
    const auto auth = std::find_if(logged[0].headers.begin(), logged[0].headers.end(),
                                   [](const auto& h) { return h.first.toLower() == "authorization"; });
    ASSERT_NE(auth, logged[0].headers.end());
    EXPECT_EQ(auth->second, "Bearer good-token");
}

TEST_F(TestServiceTest, HandsRoutesTheirParametersBodyAndDevice) {
    ServiceRequest seen;
    service.addRoute("POST", "/api/things/:id/parts/:part", [&](ServiceRequest& request) {
        // Copied, because the request is gone by the time the answer is checked.
        seen = request;
        service.store("things")[request.params["id"].toStdString()] = request.body.toStdString();
        return ServiceResponse::json(Json{{"stored", true}}, 201);
    });
    // Compared byte for byte further down: the spelling 4.0 and the order of the keys must reach
    // both the handler and the log unchanged, which a body written out again from parsed JSON need
    // not give.
    const QByteArray sealed = R"({"sealed":"AAEC","n":4.0})";
    const Answer answer = call("POST", "/api/things/42/parts/lid", "good-token", sealed);

    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(seen.params.value("id"), "42");
    EXPECT_EQ(seen.params.value("part"), "lid");
    EXPECT_EQ(seen.body, sealed);
    EXPECT_EQ(json::text(seen.json, "sealed"), "AAEC");
    ASSERT_TRUE(seen.device.has_value());
    EXPECT_EQ(seen.device->userId, 7);
    EXPECT_EQ(seen.device->deviceId, "desk-1");
    EXPECT_EQ(service.store("things")["42"], sealed.toStdString());
    EXPECT_EQ(service.requests().last().body, sealed);
}

TEST_F(TestServiceTest, AnswersUnknownPathsWith404AndRobotsTxtToHead) {
    EXPECT_EQ(call("GET", "/api/nothing-here", "good-token").status, 404);
    // Sent without a token, so this route must be open. The answer to HEAD announces a length but
    // carries no body, and the client must not take that for an error.
    const Answer robots = call("HEAD", "/robots.txt");
    EXPECT_EQ(robots.status, 200);
    EXPECT_EQ(robots.error, QNetworkReply::NoError);
}

TEST_F(TestServiceTest, InjectedStatusCarriesItsBodyAndRetryAfterForItsCountOnly) {
    service.injectFault("GET", "/api/ping",
                        ServiceFault::answer(429, Json{{"error", "slow down"}}, 30).times(1));
    const Answer faulted = call("GET", "/api/ping", "good-token");
    EXPECT_EQ(faulted.status, 429);
    EXPECT_EQ(faulted.retryAfter, "30");
    EXPECT_EQ(json::text(faulted.json(), "error"), "slow down");

    // The single use went to the first call, so this one reaches the real route.
    EXPECT_EQ(call("GET", "/api/ping", "good-token").status, 200);
}

// The window tests read the log through /test/requests: the calls of one method whose path
// matches a pattern, with the device that made each, its answer and its JSON body.
TEST_F(TestServiceTest, RequestLogRouteGivesMatchingCallsWithTheirDeviceStatusAndBody) {
    service.addRoute("PUT", "/api/things/:id/part", [](ServiceRequest&) { return ServiceResponse::json(Json::object(), 201); });
    call("PUT", "/api/things/4/part", "good-token", R"({"minute":1})");
    call("PUT", "/api/things/5/part", "stolen-token", R"({"minute":7})");
    // Only PUT is registered for this path, so this call is refused, yet it is logged like the
    // others.
    call("GET", "/api/things/4/part", "good-token");
    call("PUT", "/api/things/4/part/more", "good-token", R"({"minute":2})");

    // Decoded, the path is the pattern /api/things/:id/part. The method is given in lower case
    // although the log holds PUT.
    const Answer read = call("GET", "/test/requests?method=put&path=%2Fapi%2Fthings%2F%3Aid%2Fpart");
    ASSERT_EQ(read.status, 200);
    const Json logged = read.json()["requests"];
    // Of the four calls, the GET fails on its method and ".../part/more" on its longer path, which
    // leaves two.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], Json({{"method", "PUT"}, {"path", "/api/things/4/part"}, {"status", 201}, {"userId", 7},
                               {"deviceId", "desk-1"}, {"body", {{"minute", 1}}}}));
    // No device belongs to the refused token, so the entry has neither userId nor deviceId, but it
    // does keep the body.
    EXPECT_EQ(logged[1], Json({{"method", "PUT"}, {"path", "/api/things/5/part"}, {"status", 401}, {"body", {{"minute", 7}}}}));
    // Without a method both the PUT and the GET on thing 4 count; without a path, below, the route
    // answers 400.
    EXPECT_EQ(call("GET", "/test/requests?path=%2Fapi%2Fthings%2F4%2Fpart").json()["requests"].size(), 2u);
    EXPECT_EQ(call("GET", "/test/requests").status, 400);
}

// A post with a field of the wrong type is refused with a 400 (and the service goes on), never
// stored; a well-typed post still goes through.
TEST_F(TestServiceTest, RefusesAMessageWhoseLocationOrThreadIsNoObject) {
    service.devices().add({"friend-token", 5, "desk-5"});
    // The receiver and the text are right in each of these, so only the wrongly typed field can
    // cause the refusal.
    for (const char* wrong : {R"({"to":7,"body":"here","location":"north"})", R"({"to":7,"body":"here","location":[1,2]})",
                              R"({"to":7,"body":"here","thread":"t1"})"}) {
        const Answer refused = call("POST", "/api/messages", "friend-token", wrong);
        EXPECT_EQ(refused.status, 400) << wrong;
        EXPECT_TRUE(refused.json().contains("error")) << wrong;
    }
    const Answer sent = call("POST", "/api/messages", "friend-token",
                             R"({"to":7,"body":"here","location":{"latitude":1.5,"longitude":2.5}})");
    EXPECT_EQ(sent.status, 200);
    const Answer stored = call("GET", "/test/messages");
    // One message in the store means that the three refused posts left nothing behind.
    ASSERT_EQ(stored.json()["messages"].size(), 1u);
    EXPECT_EQ(stored.json()["messages"][0]["location"]["latitude"], 1.5);
}

TEST_F(TestServiceTest, DelayedAnswerArrivesLateOrRunsIntoTheClientTimeOut) {
    service.injectFault("GET", "/api/ping", ServiceFault::delayed(std::chrono::milliseconds(50)));
    EXPECT_EQ(call("GET", "/api/ping", "good-token").status, 200);

    // Faults are tried in the order they were added, so the 50 ms one, if still there, would be
    // taken before the 60 s one.
    service.clearFaults();
    service.injectFault("GET", "/api/ping", ServiceFault::delayed(std::chrono::seconds(60)));
    // The client gives up after 200 ms, long before the held answer is due.
    const Answer timedOut = call("GET", "/api/ping", "good-token", {}, 200);
    EXPECT_EQ(timedOut.status, 0);
    // Either error can stand for a transfer that ran out of time, so both are accepted.
    EXPECT_THAT(timedOut.error, testing::AnyOf(QNetworkReply::OperationCanceledError,
                                               QNetworkReply::TimeoutError));
}

TEST_F(TestServiceTest, DroppedConnectionGivesNoAnswer) {
    service.injectFault("*", "/api/ping", ServiceFault::drop());
    const Answer dropped = call("GET", "/api/ping", "good-token");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    // The call is logged before its fault is applied, and a dropped call never reaches the step
    // that fills in the status.
    EXPECT_EQ(service.requestsTo("GET", "/api/ping").first().status, 0);
}

TEST_F(TestServiceTest, WebSocketWithTokenConnectsAndGetsPushedFrames) {
    QList<SocketPeer> opened;
    service.addSocketEndpoint("events", [&](const SocketPeer& peer) { opened.append(peer); });

    QWebSocket client;
    QSignalSpy connected(&client, &QWebSocket::connected);
    QSignalSpy frames(&client, &QWebSocket::textMessageReceived);
    // Watches the service's end: the client's connected signal alone does not say that the hub has
    // taken the socket.
    QSignalSpy serverSide(&service.sockets(), &SocketHub::opened);
    client.open(QUrl("ws://127.0.0.1:" + QString::number(service.port()) +
                     "/ws/events?token=good-token&since=3"));
    ASSERT_TRUE(connected.wait(kWaitMs));
    // The hub may have taken the socket while the client's wait ran; wait() sees only later
    // signals, so the count is looked at first.
    ASSERT_TRUE(serverSide.count() > 0 || serverSide.wait(kWaitMs));

    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].query.queryItemValue("since"), "3");
    ASSERT_TRUE(opened[0].device.has_value());
    EXPECT_EQ(opened[0].device->userId, 7);
    // An accepted upgrade is logged with status 101, though no ordinary answer is written for it.
    EXPECT_EQ(service.requests().last().status, 101);

    EXPECT_EQ(service.sockets().push("events", R"({"type":"hello"})", 7), 1);
    // The one open socket belongs to user 7, so a push for user 8 passes it over and counts 0.
    EXPECT_EQ(service.sockets().push("events", "not for you", 8), 0);
    ASSERT_TRUE(frames.wait(kWaitMs));
    EXPECT_EQ(frames.first().first().toString(), R"({"type":"hello"})");

    // Made before the close, so that the signal can't slip by unseen.
    QSignalSpy closed(&service.sockets(), &SocketHub::closed);
    client.close();
    ASSERT_TRUE(closed.wait(kWaitMs));
    EXPECT_TRUE(service.sockets().open("events").isEmpty());
}

TEST_F(TestServiceTest, WebSocketWithoutAValidTokenIsRefused) {
    service.addSocketEndpoint("events", [](const SocketPeer&) {});
    QWebSocket client;
    // QWebSocket has both a getter and a signal called error, so the signal has to be picked by
    // its argument.
    QSignalSpy failed(&client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    client.open(QUrl("ws://127.0.0.1:" + QString::number(service.port()) + "/ws/events?token=nope"));
    ASSERT_TRUE(failed.wait(kWaitMs));
    // With no name, open() looks at the sockets of all endpoints.
    EXPECT_TRUE(service.sockets().open().isEmpty());
    EXPECT_EQ(service.requests().last().status, 401);
}

TEST_F(TestServiceTest, KeptDataOutlivesTheService) {
    QTemporaryDir folder;
    {
        // The inner scope destroys this service before the second one reads the same folder.
        TestService first;
        ASSERT_TRUE(first.keepDataIn(folder.path()));
        ASSERT_TRUE(first.start());
        first.devices().add({"kept-token", 9, "phone-2"});
        first.store("notes") = Json{{"n1", "sealed"}};
        BookAccount& kim = AccountBook::of(first)->create();
        kim.handle = "kim";
        kim.passwords.append(BookPassword{1, "pw", "", "2026-01-01T00:00:00Z"});
        AccountBook::of(first)->signInDevice(kim, "android-1");
        // The service saves its data after each answer, so one call is needed to write the
        // accounts, devices and notes set up above. This route needs no token.
        QNetworkRequest request(QUrl(first.baseUrl() + "/robots.txt"));
        QNetworkReply* reply = network.head(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(kWaitMs));
        reply->deleteLater();
    }
    TestService second;
    ASSERT_TRUE(second.keepDataIn(folder.path()));
    // The second service is not started: its data must be there without any call being served.
    const auto device = second.devices().byToken("kept-token");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->userId, 9);
    EXPECT_EQ(device->deviceId, "phone-2");
    EXPECT_EQ(second.store("notes"), Json({{"n1", "sealed"}}));
    const BookAccount* kim = AccountBook::of(second)->byLogin("kim", "");
    ASSERT_TRUE(kim);
    EXPECT_EQ(kim->passwords.value(0).password, "pw");
    ASSERT_EQ(kim->devices.size(), 1);
    // The token that signing in gave Kim's device must be known to the device list as well as to
    // the account.
    EXPECT_TRUE(second.devices().byToken(kim->devices[0].token));
    // A new account after the restart gets a user id and a device number of its own.
    BookAccount& next = AccountBook::of(second)->create();
    EXPECT_GT(next.userId, kim->userId);
    EXPECT_GT(AccountBook::of(second)->signInDevice(next, "android-2").number, kim->devices[0].number);
}

}  // namespace
}  // namespace velto
