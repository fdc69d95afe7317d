#include "chat_engine_fixture.h"

#include "routes/message_store.h"
#include "toolkit_core/src/clock.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// A service that is there but turns the message socket away: every upgrade is cut off, every
// other call answered 503. It notes when (on the project clock) each call came.
class SocketRefusingService : public QObject {
public:
    SocketRefusingService() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QByteArray path = head.split(' ').value(1).split('?').value(0);
                    calls.append({path, Clock::nowUtc()});
                    if (path == "/ws/background") {
                        socket->abort();
                    } else {
                        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                      "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
                        socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QList<Timestamp> timesOf(const QByteArray& path) const {
        QList<Timestamp> times;
        for (const auto& [called, at] : calls) {
            if (called == path) times.append(at);
        }
        return times;
    }

    QTcpServer server;
    QList<std::pair<QByteArray, Timestamp>> calls;
};

class ChatSocketTest : public ChatEngineTest {};

}  // namespace

TEST_F(ChatSocketTest, RefusedSocketIsReopenedAfter5Then15ThenEvery60Seconds) {
    VirtualTime time;
    SocketRefusingService refusing;
    VeltoChat::Setup setup;
    setup.account = [this] { return account; };
    setup.storePath = storePath();
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), refusing.baseUrl(), 10s);
    setup.keys = &keys;
    VeltoChat chat(std::move(setup));
    waitForTask(chat.start());
    ASSERT_EQ(refusing.timesOf("/ws/background").size(), 1);
    const Timestamp first = refusing.timesOf("/ws/background")[0];
    // Second by second, so each refusal is handled before the clock moves on.
    for (int second = 0; second < 5 + 15 + 60 + 60; ++second) {
        time.advance(1s);
        // Each refusal is followed by registering the connection in front; the wait runs from its answer.
        static_cast<void>(QTest::qWaitFor([&] { return refusing.timesOf("/api/connection").size() == refusing.timesOf("/ws/background").size(); }, 1000));
        QTest::qWait(10);
    }
    QList<qint64> waits;
    const QList<Timestamp> opened = refusing.timesOf("/ws/background");
    for (qsizetype i = 1; i < opened.size(); ++i) waits.append((opened[i].micros() - opened[i - 1].micros()) / 1000000);
    EXPECT_EQ(waits, QList<qint64>({5, 15, 60, 60}));
    EXPECT_EQ((opened[0].micros() - first.micros()), 0);
    // Meanwhile the engine polls: at once after each refusal, then 15 s after each failed poll.
    EXPECT_GE(refusing.timesOf("/api/messages").size(), 5);
    EXPECT_TRUE(chat.connectError());
    waitForTask(chat.stop());
    QTest::qWait(200);  // calls still on their way end before the engine goes
}

TEST_F(ChatSocketTest, SocketThatWentQuietIsDeclaredDeadAndPollingTakesOver) {
    VirtualTime time;
    auto chat = makeEngine();
    waitForTask(chat->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->socketOpen(); }, 5000));
    const auto polls = [&] { return service.requestsTo("GET", "/api/messages").size(); };
    EXPECT_EQ(polls(), 0);
    // The test service sends no frame after "connected": the third ping tick finds it dead.
    for (int second = 0; second < 74; ++second) {
        time.advance(1s);
        QTest::qWait(5);
    }
    EXPECT_TRUE(chat->socketOpen());
    time.advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->socketOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsTo("POST", "/api/connection").size() == 1; }, 5000));
    QTest::qWait(20);
    time.advance(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls() == 1; }, 5000));
    EXPECT_EQ(service.requestsTo("POST", "/api/connection").size(), 1);
    for (int second = 0; second < 5; ++second) {
        time.advance(1s);
        QTest::qWait(15);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat->socketOpen(); }, 5000));  // reopened after 5 s
    waitForTask(chat->stop());
    QTest::qWait(200);
}

namespace {

// An engine whose socket is open, with every page's bodies held at the door until the test
// lets them through, so the test can close the socket or sign out while they wait.
class ChatSocketRaceTest : public ChatEngineTest {
protected:
    void SetUp() override {
        prepare = [this](Json) -> QCoro::Task<> {
            ++preparing;
            auto gate = opening;
            co_await gate->wait();
        };
        chat = makeEngine();
        waitForTask(chat->start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->socketOpen() && !service.sockets().open("background").isEmpty(); }, 5000));
    }
    void TearDown() override {
        opening->complete();
        waitForTask(chat->stop());
        QTest::qWait(100);
    }
    void signOut() {
        account.reset();
        waitForTask(chat->clear());
    }
    qint64 fromFriend(const QString& body) {
        return json::integerOr(messagestore::add(service, Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", body.toStdString()}}), "id");
    }

    VirtualTime time;
    std::shared_ptr<Completion<>> opening = std::make_shared<Completion<>>();
    int preparing = 0;
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

TEST_F(ChatSocketRaceTest, SocketClosedWhileABatchIsReadiedIsLeftAlone) {
    fromFriend("BWE2E1 u7:held at the door");
    ASSERT_TRUE(QTest::qWaitFor([&] { return preparing == 1; }, 5000));
    waitForTask(chat->stop());
    QTest::qWait(50);  // the closed socket is deleted
    opening->fail(std::make_exception_ptr(std::runtime_error("sender not proved yet")));
    QTest::qWait(50);
    EXPECT_FALSE(chat->socketOpen());
    EXPECT_EQ(chat->cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatSocketRaceTest, BatchOfTheSocketArrivingAfterSignOutChangesNothing) {
    fromFriend("BWE2E1 u7:for the old account");
    ASSERT_TRUE(QTest::qWaitFor([&] { return preparing == 1; }, 5000));
    signOut();
    opening->complete();
    QTest::qWait(50);
    EXPECT_EQ(chat->cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatSocketRaceTest, PollAnswerArrivingAfterSignOutChangesNothing) {
    opening->complete();
    service.sockets().closeAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->socketOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsTo("POST", "/api/connection").size() == 1; }, 5000));
    fromFriend("BWE2E1 u7:one");
    fromFriend("BWE2E1 u7:two");
    // The member signs out while the poll is with the service; its answer arrives afterwards.
    QObject::connect(&service, &TestService::requestLogged, chat.get(), [this](int index) {
        const LoggedRequest& request = service.requests()[index];
        if (request.method != "GET" || request.path != "/api/messages" || !account) return;
        account.reset();
        startTask("sign out", chat->clear());
    });
    QTest::qWait(20);
    time.advance(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("GET", "/api/messages").isEmpty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsTo("GET", "/api/messages").last().status == 200; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(chat->cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}
