// Friend requests between two devices end to end: the test service program and two client
// drivers. A asks B by B's PIN; B sees it at its next refresh, declines while the service is
// unreachable (the request comes back), then accepts; both are friends; a third member signed
// in on B's device sees none of it.
#include "driver_process.h"
#include "service_process.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

qint64 signUp(DriverProcess& driver, const QString& handle) {
    driver.send(QStringLiteral(R"(signup {"email": "%1@example.com", "name": "%1", "password": "pw %1", "handle": "%1"})")
                    .arg(handle));
    const auto event = driver.waitForEvent("signed_in");
    return event ? json::integerOr(*event, "userId") : 0;
}

QList<qint64> idsIn(const Json& event, const char* list) {
    QList<qint64> ids;
    for (const Json& entry : json::list(event, list).value_or(Json::array()))
        ids.append(entry.is_object() ? json::integerOr(entry, "userId") : entry.get<qint64>());
    return ids;
}

TEST(MembersEndToEnd, AFriendRequestByPinIsDeclinedOfflineThenAcceptedAndStaysWithItsAccount) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 idA = signUp(a, "alex");
    const qint64 idB = signUp(b, "bea");
    ASSERT_GT(idA, 0) << a.standardError().constData();
    ASSERT_GT(idB, 0) << b.standardError().constData();

    b.send("pins");
    const auto pins = b.waitForEvent("pins");
    ASSERT_TRUE(pins) << b.standardError().constData();
    const QString pinB = json::text(*pins, "first");
    ASSERT_TRUE(pinB.startsWith("T"));

    a.send(QStringLiteral(R"(friend_send_pin {"pin": " %1 "})").arg(pinB.toLower()));
    const auto sent = a.waitForEvent("friend_sent");
    ASSERT_TRUE(sent) << a.standardError().constData();
    EXPECT_EQ(json::text(*sent, "status"), "pending");
    EXPECT_EQ(idsIn(*sent, "outgoing"), QList<qint64>{idB});

    b.send("friend_requests");
    const auto seen = b.waitForEvent("friend_requests");
    ASSERT_TRUE(seen);
    EXPECT_EQ(idsIn(*seen, "incoming"), QList<qint64>{idA});

    // Unreachable: every decline's connection is dropped until the faults are cleared. The
    // client repeats the call for 20 s before it gives up.
    ASSERT_TRUE(service.control("/test/fault",
                        Json{{"method", "POST"}, {"path", "/api/friendrequests/:id/decline"}, {"kind", "drop"}}));
    b.send(QStringLiteral(R"(friend_decline {"userId": %1})").arg(idA));
    const auto failed = b.waitForEvent("error", std::chrono::seconds(60));
    ASSERT_TRUE(failed);
    EXPECT_THAT(json::text(*failed, "message").toStdString(), testing::StartsWith("friend_answered: 0 "));
    ASSERT_TRUE(service.control("/test/faults/clear", Json::object()));
    b.send("friend_requests");
    const auto back = b.waitForEvent("friend_requests");
    ASSERT_TRUE(back);
    EXPECT_EQ(idsIn(*back, "incoming"), QList<qint64>{idA}) << b.standardError().constData();

    b.send(QStringLiteral(R"(friend_accept {"userId": %1})").arg(idA));
    const auto accepted = b.waitForEvent("friend_answered");
    ASSERT_TRUE(accepted) << b.standardError().constData();
    EXPECT_TRUE(idsIn(*accepted, "incoming").isEmpty());
    a.send("friends");
    b.send("friends");
    const auto friendsA = a.waitForEvent("friends");
    const auto friendsB = b.waitForEvent("friends");
    ASSERT_TRUE(friendsA && friendsB);
    EXPECT_EQ(idsIn(*friendsA, "friends"), QList<qint64>{idB});
    EXPECT_EQ(idsIn(*friendsB, "friends"), QList<qint64>{idA});
    a.send("friend_requests");
    const auto outgoing = a.waitForEvent("friend_requests");
    ASSERT_TRUE(outgoing);
    ASSERT_EQ(json::list(*outgoing, "outgoing")->size(), 1u);
    EXPECT_EQ(json::text(json::list(*outgoing, "outgoing")->at(0), "status"), "accepted");

    // Another member on B's device sees nothing of B's.
    b.send("logout");
    ASSERT_TRUE(b.waitForEvent("logged_out"));
    const qint64 idC = signUp(b, "cleo");
    ASSERT_GT(idC, 0);
    b.send("pins");
    const auto pinsC = b.waitForEvent("pins");
    ASSERT_TRUE(pinsC);
    EXPECT_NE(json::text(*pinsC, "first"), pinB);
    b.send("friend_requests");
    const auto empty = b.waitForEvent("friend_requests");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(idsIn(*empty, "incoming").isEmpty());
    EXPECT_TRUE(idsIn(*empty, "outgoing").isEmpty());

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
