// Friend requests between two devices end to end: the test service program and two client
// drivers. A asks B by B's PIN; B sees it at its next refresh, declines while the service is
// unreachable (the request comes back), then accepts; both are friends; a third member signed
// in on B's device sees none of it.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

class MembersEndToEnd : public MembersFixture {};

TEST_F(MembersEndToEnd, AFriendRequestByPinIsDeclinedOfflineThenAcceptedAndStaysWithItsAccount) {
    auto a = member("alex", Joined::signedUp);
    auto b = member("bea", Joined::signedUp);
    ASSERT_TRUE(a && b);
    const qint64 idA = a->userId();
    const qint64 idB = b->userId();

    const QString pinB = b->firstPin();
    ASSERT_TRUE(pinB.startsWith("T"));

    const FriendRequestsState sent = a->friendSendPin(QStringLiteral(" %1 ").arg(pinB.toLower()));
    EXPECT_EQ(sent.status, "pending");
    EXPECT_EQ(sent.outgoingIds(), QList<qint64>{idB});
    EXPECT_EQ(b->friendRequests().incomingIds(), QList<qint64>{idA});

    // Unreachable: every decline's connection is dropped until the faults are cleared. The
    // client repeats the call for 20 s before it gives up.
    ASSERT_TRUE(service.control("/test/fault",
                        Json{{"method", "POST"}, {"path", "/api/friendrequests/:id/decline"}, {"kind", "drop"}}));
    EXPECT_THAT(b->friendDeclineRefusal(idA, std::chrono::seconds(60)).toStdString(), ::testing::StartsWith("friend_answered: 0 "));
    ASSERT_TRUE(service.control("/test/faults/clear", Json::object()));
    EXPECT_EQ(b->friendRequests().incomingIds(), QList<qint64>{idA});

    EXPECT_TRUE(b->friendAccept(idA).incomingIds().isEmpty());
    EXPECT_EQ(a->friends(), QList<qint64>{idB});
    EXPECT_EQ(b->friends(), QList<qint64>{idA});
    const FriendRequestsState outgoing = a->friendRequests();
    ASSERT_EQ(outgoing.outgoing.size(), 1u);
    EXPECT_EQ(json::text(outgoing.outgoing.at(0), "status"), "accepted");

    // Another member on B's device sees nothing of B's.
    b->logOut();
    ASSERT_GT(b->signUp("cleo").userId, 0);
    EXPECT_NE(b->firstPin(), pinB);
    const FriendRequestsState empty = b->friendRequests();
    EXPECT_TRUE(empty.incomingIds().isEmpty());
    EXPECT_TRUE(empty.outgoingIds().isEmpty());

    a->quit();
    b->quit();
}

}  // namespace
}  // namespace velto
