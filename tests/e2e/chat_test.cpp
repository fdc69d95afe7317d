// The chat engine end to end: the test service program and client drivers A and B. A's line
// reaches B's chat over the message socket within a second and comes back delivered; a line
// sent while the service does not answer goes out once when it answers again; a driver killed
// while it writes its chat store reads the store back at its next start.
#include "driver_process.h"
#include "service_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>

namespace velto {
namespace {

bool post(const QString& baseUrl, const QString& path, const Json& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = network.post(request, json::dump(body));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    const bool done = reply->isFinished() || finished.wait(10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return done && status == 200;
}

Json getJson(const QString& baseUrl, const QString& path) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(baseUrl + path)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(10000);
    const Json answer = json::parse(reply->readAll()).value_or(Json::object());
    reply->deleteLater();
    return answer;
}

// One device: a driver on a home folder that outlives it, so a new driver can take it over.
struct Device {
    Device(const QString& serviceUrl, const QString& home) : driver(std::make_unique<DriverProcess>(VELTO_CLIENT_DRIVER)) {
        EXPECT_TRUE(driver->start(serviceUrl, home));
    }
    Json ask(const QString& line, const QString& event, std::chrono::milliseconds limit = kProcessWait) {
        driver->send(line);
        const auto answer = driver->waitForEvent(event, limit);
        EXPECT_TRUE(answer) << line.toStdString() << "\n" << events() << driver->standardError().constData();
        return answer.value_or(Json::object());
    }
    std::string events() const {
        std::string all;
        for (const Json& event : driver->events()) all += json::dump(event).toStdString() + "\n";
        return all;
    }
    void waitForSocket() {
        for (int i = 0; i < 100; ++i) {
            if (json::flag(ask("chat_state", "chat_state"), "socketOpen")) return;
            QTest::qWait(50);
        }
        ADD_FAILURE() << "the message socket did not open";
    }
    std::unique_ptr<DriverProcess> driver;
};

QString command(const QString& name, const Json& args) { return name + ' ' + QString::fromUtf8(json::dump(args)); }

class ChatEndToEnd : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    std::unique_ptr<Device> device(const QTemporaryDir& home) { return std::make_unique<Device>(service.baseUrl(), home.path()); }
    qint64 signUp(Device& device, const std::string& name) {
        const Json answer = device.ask(command("signup", Json{{"email", name + "@example.com"}, {"name", name},
                                                              {"password", "pw of " + name}, {"handle", name}}),
                                       "signed_in");
        return json::integerOr(answer, "userId");
    }
    // The messages the service holds from one member to another, control lines left out.
    int linesBetween(qint64 from, qint64 to) {
        int count = 0;
        for (const Json& message : getJson(service.baseUrl(), "/test/messages").value("messages", Json::array())) {
            const bool between = json::integerOr(message, "fromUserId") == from && json::integerOr(message, "toUserId") == to;
            if (between && json::text(message, "body").startsWith("BWE2E1 ")) ++count;
        }
        return count;
    }

    ServiceProcess service{VELTO_TEST_SERVICE};
    QTemporaryDir homeA, homeB;
};

TEST_F(ChatEndToEnd, LineReachesTheFriendOverTheSocketAndComesBackDelivered) {
    auto a = device(homeA);
    auto b = device(homeB);
    const qint64 aId = signUp(*a, "ana");
    const qint64 bId = signUp(*b, "ben");
    a->ask("chat_start", "chat_started");
    b->ask("chat_start", "chat_started");
    b->waitForSocket();

    QElapsedTimer took;
    took.start();
    a->ask(command("chat_send", Json{{"to", bId}, {"text", "hello ben"}}), "chat_sent");
    const Json arrived = b->ask(command("chat_wait", Json{{"key", "u" + std::to_string(aId)}, {"text", "hello ben"}}), "chat_waited");
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_FALSE(json::flag(arrived, "fromMe"));
    EXPECT_GT(json::integerOr(arrived, "serverId"), 0);

    const Json delivered = a->ask(
        command("chat_wait", Json{{"key", "u" + std::to_string(bId)}, {"text", "hello ben"}, {"delivered", true}}), "chat_waited");
    EXPECT_FALSE(json::member(delivered, "deliveredAt")->is_null());
    EXPECT_EQ(linesBetween(aId, bId), 1);
}

TEST_F(ChatEndToEnd, LineSentWhileTheServiceIsDownGoesOutOnceWhenItIsBack) {
    auto a = device(homeA);
    auto b = device(homeB);
    const qint64 aId = signUp(*a, "ana");
    const qint64 bId = signUp(*b, "ben");
    a->ask("chat_start", "chat_started");
    b->ask("chat_start", "chat_started");
    // The engine learns from a first answer that the service drops repeated sends.
    a->ask(command("chat_send", Json{{"to", bId}, {"text", "before"}}), "chat_sent");

    ASSERT_TRUE(post(service.baseUrl(), "/test/chat/outage", Json{{"on", true}}));
    a->driver->send(command("chat_send", Json{{"to", bId}, {"text", "during the outage"}}));
    QTest::qWait(3000);
    ASSERT_TRUE(post(service.baseUrl(), "/test/chat/outage", Json{{"on", false}}));
    b->ask(command("chat_wait", Json{{"key", "u" + std::to_string(aId)}, {"text", "during the outage"}, {"timeoutMs", 60000}}),
           "chat_waited", std::chrono::seconds(70));
    a->ask(command("chat_wait", Json{{"key", "u" + std::to_string(bId)}, {"text", "during the outage"}, {"delivered", true},
                                     {"timeoutMs", 60000}}),
           "chat_waited", std::chrono::seconds(70));
    EXPECT_EQ(linesBetween(aId, bId), 2);
}

TEST_F(ChatEndToEnd, DriverKilledWhileWritingItsStoreReadsTheLastWholeStoreBack) {
    auto a = device(homeA);
    auto b = device(homeB);
    signUp(*a, "ana");
    const qint64 bId = signUp(*b, "ben");
    a->ask("chat_start", "chat_started");
    for (int i = 0; i < 20; ++i) a->ask(command("chat_send", Json{{"to", bId}, {"text", "line " + std::to_string(i)}}), "chat_sent");
    a->ask("chat_keep", "chat_kept");
    for (int i = 20; i < 40; ++i) a->ask(command("chat_send", Json{{"to", bId}, {"text", "line " + std::to_string(i)}}), "chat_sent");
    a->driver->send("chat_keep");
    a.reset();  // killed while that write may be under way

    const QString store = QDir(homeA.path()).filePath("support/velto_chat.json");
    ASSERT_TRUE(json::readJsonFile(store)) << "the store is not whole";
    auto again = device(homeA);
    again->ask("account", "account");
    again->ask("chat_start", "chat_started");
    const Json list = again->ask("chat_list", "chat_list");
    qint64 lines = 0;
    for (const Json& conversation : list["conversations"]) {
        if (json::text(conversation, "key") == QString("u%1").arg(bId)) lines = json::integerOr(conversation, "lines");
    }
    EXPECT_GE(lines, 20);
}

}  // namespace
}  // namespace velto
