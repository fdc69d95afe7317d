// Calls end to end: two drivers, each with its call engine over a fake peer connection, place
// and decline a call through the test service program. The signals go as sealed chat pieces.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

class CallsEndToEnd : public MembersFixture {};

TEST_F(CallsEndToEnd, ACallIsPlacedRingsAndIsDeclined) {
    // A call to a member whose device list is not published yet is refused: both have theirs.
    auto a = member("ada");
    auto b = member("bea");
    ASSERT_TRUE(a && b);
    const qint64 aId = a->userId();
    const qint64 bId = b->userId();

    const CallState placed = a->callPlace(bId, "Bea", false);
    ASSERT_EQ(placed.phase, "calling");
    const QString callId = placed.callId;

    const auto ringing = b->callOnce([](const CallState& state) { return state.phase == "ringing"; });
    ASSERT_TRUE(ringing);
    EXPECT_EQ(ringing->callId, callId);
    EXPECT_EQ(ringing->peer, aId);
    EXPECT_TRUE(a->callOnce([](const CallState& state) { return state.status == "Ringing…"; }));

    EXPECT_EQ(b->callDecline().outcome, "declined");
    const auto ended = a->callOnce([](const CallState& state) { return state.phase == "ended"; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, "Bea declined the call.");
    EXPECT_EQ(ended->outcome, "declined");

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
    EXPECT_THAT(types, ::testing::IsSupersetOf({QString("offer"), QString("ringing"), QString("bye"), QString("bye-ack")}));
    EXPECT_EQ(service.read("/test/messages/plaintext")["plaintext"], Json::array());

    a->quit();
    b->quit();
}

}  // namespace
}  // namespace velto
