// Session invitations end to end: the test service program and two signed-in client drivers on
// 127.0.0.1 who are friends. The guest joins the host's session and gets the code in chat once,
// also when it joins again.
#include "members_fixture.h"

#include <QThread>
#include <gmock/gmock.h>

namespace velto {
namespace {

QString inviteVcf(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

SessionOptions inviteOptions(const QString& name) {
    SessionOptions options;
    options.name = name;
    return options;
}

class SessionInvitesEndToEnd : public MembersFixture {
protected:
    // The messages the service keeps for that member whose body holds the text.
    int keptFor(qint64 userId, const QString& text) {
        int found = 0;
        const Json stored = service.read("/test/messages");
        for (const Json& message : stored["messages"])
            if (json::integerOr(message, "toUserId") == userId && json::text(message, "body").contains(text)) ++found;
        return found;
    }
};

TEST_F(SessionInvitesEndToEnd, AFriendWhoJoinsGetsTheCodeOnceSealed) {
    auto host = member("hosty");
    auto guest = member("gus");
    ASSERT_TRUE(host && guest);
    guest->friendSendPin(host->firstPin());
    // The host's device reads its requests before it can answer one.
    ASSERT_EQ(host->friendRequests().incomingIds(), QList<qint64>{guest->userId()});
    host->friendAccept(guest->userId());
    ASSERT_EQ(host->friends(), QList<qint64>{guest->userId()});
    EXPECT_EQ(host->sessionContacts(inviteVcf("session_host.vcf")), 3);
    EXPECT_EQ(guest->sessionContacts(inviteVcf("session_guest1.vcf")), 3);

    const SessionState hosting = host->sessionHost(inviteOptions("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    const SessionState joined = guest->sessionJoin(hosting.code, inviteOptions("Gus"));
    ASSERT_EQ(joined.phase, "live") << joined.error.toStdString();

    const QString lead = QStringLiteral("Here is my sharing session, to join it again any time:");
    const Json polled = [&] {
        for (int round = 0; round < 50; ++round) {
            const Json messages = guest->poll(0);
            for (const Json& message : messages)
                if (json::text(message, "body").startsWith(lead)) return messages;
            QThread::msleep(100);
        }
        return Json::array();
    }();
    int invitations = 0;
    for (const Json& message : polled)
        if (json::text(message, "body") == lead + u'\n' + hosting.code) ++invitations;
    EXPECT_EQ(invitations, 1);
    // Sealed on the service: the code, with its session key, is not there in the clear.
    EXPECT_EQ(keptFor(guest->userId(), hosting.code), 0);

    guest->sessionLeave();
    const SessionState again = guest->sessionJoin(hosting.code, inviteOptions("Gus"));
    ASSERT_EQ(again.phase, "live") << again.error.toStdString();
    // The host has seen the guest come back (its banner says so), so its invite step has run again.
    const auto back = host->sessionWhere([](const SessionState& state) {
        return state.banners.contains(QStringLiteral("Gus is back"));
    });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->banners, (QStringList{"Gus joined", "Gus left", "Gus is back"}));
    EXPECT_EQ(keptFor(guest->userId(), QStringLiteral("BWE2E1 ")), 1);
    int after = 0;
    for (const Json& message : guest->poll(0))
        if (json::text(message, "body").startsWith(lead)) ++after;
    EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace velto
