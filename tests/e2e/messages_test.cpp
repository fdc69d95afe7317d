// Messages end to end: two drivers, each its own process with its own device keys, against
// the test service program. What one seals for the other is stored sealed and reads back as
// the text; a control line travels in the clear.
#include "driver_process.h"
#include "service_process.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

// A test control of the service: the JSON answer of a GET, or null.
Json testGet(const QString& baseUrl, const QString& path) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(baseUrl + path)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(10000);
    const Json answer = json::parse(reply->readAll()).value_or(Json());
    reply->deleteLater();
    return answer;
}

// What a driver printed, for failure messages.
std::string eventsOf(const DriverProcess& driver) {
    std::string all;
    for (const Json& event : driver.events()) all += json::dump(event).toStdString() + "\n";
    return all;
}

qint64 signUp(DriverProcess& driver, const QString& handle) {
    driver.send(QStringLiteral(R"(signup {"email": "%1@example.com", "name": "%1", "password": "pw of %1", "handle": "%1"})")
                    .arg(handle));
    const auto signedIn = driver.waitForEvent("signed_in");
    if (!signedIn) return 0;
    driver.send("message_keys");
    const auto keys = driver.waitForEvent("message_keys");
    if (!keys || !json::flag(*keys, "settled")) return 0;
    return json::integerOr(*signedIn, "userId");
}

TEST(MessagesEndToEnd, ATextIsStoredSealedAndReadsBackAsTheText) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 aId = signUp(a, "ada");
    const qint64 bId = signUp(b, "bea");
    ASSERT_GT(aId, 0) << a.standardError().constData();
    ASSERT_GT(bId, 0) << b.standardError().constData();

    a.send(QStringLiteral(R"(send_text {"to": %1, "body": "hi"})").arg(bId));
    ASSERT_TRUE(a.waitForEvent("sent")) << eventsOf(a) << eventsOf(b);
    a.send(QStringLiteral(R"(send_plain {"to": %1, "body": "BWREAD1 42"})").arg(bId));
    ASSERT_TRUE(a.waitForEvent("sent"));

    const Json stored = testGet(service.baseUrl(), "/test/messages")["messages"];
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(json::text(stored[0], "body").startsWith("BWE2E1 "));
    EXPECT_EQ(json::text(stored[1], "body"), "BWREAD1 42");
    EXPECT_EQ(testGet(service.baseUrl(), "/test/messages/plaintext")["plaintext"], Json::array());

    b.send(R"(poll {"after": 0})");
    const auto polled = b.waitForEvent("polled");
    ASSERT_TRUE(polled) << b.standardError().constData();
    const Json messages = (*polled)["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(json::text(messages[0], "body"), "hi");
    EXPECT_EQ(json::integerOr(messages[0], "fromUserId"), aId);
    EXPECT_EQ(json::text(messages[1], "body"), "BWREAD1 42");

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
