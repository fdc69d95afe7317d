// Calls end to end: two drivers, each with its call engine over a fake peer connection, place
// and decline a call through the test service program. The signals go as sealed chat pieces.
#include "driver_process.h"
#include "service_process.h"

#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

namespace velto {
namespace {

qint64 startChatting(DriverProcess& driver, const QString& handle) {
    const qint64 userId = driver.signUp(handle);
    if (userId == 0) return 0;
    driver.send("chat_start");
    const auto started = driver.waitForEvent("chat_started");
    if (!started || !json::flag(*started, "syncing")) return 0;
    // A call to a member whose device list is not published yet is refused: wait for ours.
    driver.send("keys");
    const auto keys = driver.waitForEvent("keys");
    if (!keys || !json::flag(*keys, "hasAccountKeys")) return 0;
    return userId;
}

// The call state once `wanted` holds for it (asked again every 100 ms, for 20 s).
std::optional<Json> callOnceIt(DriverProcess& driver, const std::function<bool(const Json&)>& wanted) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        driver.send("call_state");
        const auto state = driver.waitForEvent("call_state");
        if (!state) return std::nullopt;
        if (wanted(*state)) return state;
        QTest::qWait(100);
    }
    return std::nullopt;
}

TEST(CallsEndToEnd, ACallIsPlacedRingsAndIsDeclined) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 aId = startChatting(a, "ada");
    const qint64 bId = startChatting(b, "bea");
    ASSERT_GT(aId, 0) << a.eventLog() << a.standardError().constData();
    ASSERT_GT(bId, 0) << b.eventLog() << b.standardError().constData();

    a.send(QStringLiteral(R"(call_place {"to": %1, "name": "Bea", "video": false})").arg(bId));
    const auto placed = a.waitForEvent("call_placed");
    ASSERT_TRUE(placed) << a.eventLog() << a.standardError().constData();
    ASSERT_EQ(json::text(*placed, "phase"), "calling") << json::dump(*placed).constData();
    const QString callId = json::text(*placed, "callId");

    const auto ringing = callOnceIt(b, [](const Json& state) { return json::text(state, "phase") == "ringing"; });
    ASSERT_TRUE(ringing) << b.eventLog() << b.standardError().constData();
    EXPECT_EQ(json::text(*ringing, "callId"), callId);
    EXPECT_EQ(json::integerOr(*ringing, "peer"), aId);
    EXPECT_TRUE(callOnceIt(a, [](const Json& state) { return json::text(state, "status") == "Ringing…"; })) << a.eventLog();

    b.send("call_decline");
    const auto declined = b.waitForEvent("call_declined");
    ASSERT_TRUE(declined);
    EXPECT_EQ(json::text(*declined, "outcome"), "declined");
    const auto ended = callOnceIt(a, [](const Json& state) { return json::text(state, "phase") == "ended"; });
    ASSERT_TRUE(ended) << a.eventLog() << a.standardError().constData();
    EXPECT_EQ(json::text(*ended, "status"), "Bea declined the call.");
    EXPECT_EQ(json::text(*ended, "outcome"), "declined");

    // Offer, ringing, bye and its acknowledgement went as call pieces whose signal is sealed.
    QStringList types;
    const Json stored = service.read("/test/messages");  // named: a range-for keeps no temporary alive
    for (const Json& message : stored["messages"]) {
        const QString body = json::text(message, "body");
        if (!body.startsWith(QLatin1String("BWCALL1 "))) continue;
        const QStringList parts = body.split(u' ');
        ASSERT_EQ(parts.size(), 4) << body.toStdString();
        types.append(parts[1].section(u'.', 1));
        EXPECT_TRUE(parts[1].startsWith(callId)) << body.toStdString();
        EXPECT_TRUE(parts[3].startsWith(QLatin1String("E"))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String("\"type\""))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String("fake-offer"))) << body.toStdString();
    }
    EXPECT_THAT(types, testing::IsSupersetOf({QString("offer"), QString("ringing"), QString("bye"), QString("bye-ack")}));
    EXPECT_EQ(service.read("/test/messages/plaintext")["plaintext"], Json::array());

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
