// Session invitations and befriending a host by its code, end to end: the test service program
// and two signed-in client drivers on 127.0.0.1. A friend who joins the host's session gets the
// code in chat once, also when it joins again and after the host's app starts anew; a stranger
// who reads the code of an open session becomes the host's friend through the chat.
#include "members_fixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gmock/gmock.h>

namespace velto {
namespace {

QString inviteVcf(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

SessionOptions inviteOptions(const QString& name) {
    SessionOptions options;
    options.name = name;
    return options;
}

const QString inviteLead = QStringLiteral("Here is my sharing session, to join it again any time:");

class SessionInvitesEndToEnd : public MembersFixture {
protected:
    // The invitations of that code in the member's chat now.
    static int invitationsOf(DeviceDriver& guest, const QString& code) {
        int found = 0;
        for (const Json& message : guest.poll(0))
            if (json::text(message, "body") == inviteLead + u'\n' + code) ++found;
        return found;
    }
    // The same once one arrived, or after a while without.
    static int invitationsSoon(DeviceDriver& guest, const QString& code) {
        int found = invitationsOf(guest, code);
        for (int round = 0; round < 100 && found == 0; ++round) {
            QThread::msleep(100);
            found = invitationsOf(guest, code);
        }
        return found;
    }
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

    const QString& lead = inviteLead;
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

TEST_F(SessionInvitesEndToEnd, AfterTheHostsAppStartsAnewARejoiningFriendGetsTheNewCodeOnce) {
    QTemporaryDir home;
    auto host = device(home.path());
    ASSERT_TRUE(host->signUp("hosty").userId > 0 && host->keys().hasAccountKeys) << host->log();
    ASSERT_TRUE(host->chatStart() && host->chatSocketOpens()) << host->log();
    auto guest = member("gus");
    ASSERT_TRUE(guest);
    guest->friendSendPin(host->firstPin());
    ASSERT_EQ(host->friendRequests().incomingIds(), QList<qint64>{guest->userId()});
    host->friendAccept(guest->userId());
    ASSERT_EQ(host->friends(), QList<qint64>{guest->userId()});
    EXPECT_EQ(guest->sessionContacts(inviteVcf("session_guest1.vcf")), 3);

    EXPECT_EQ(host->sessionContacts(inviteVcf("session_host.vcf")), 3);
    const SessionState first = host->sessionHost(inviteOptions("Hosty"));
    ASSERT_EQ(first.phase, "waitingForPeer") << first.error.toStdString();
    ASSERT_EQ(guest->sessionJoin(first.code, inviteOptions("Gus")).phase, "live");
    EXPECT_EQ(invitationsSoon(*guest, first.code), 1);
    guest->sessionLeave();

    // The host's app ends and starts again on the same device: what it sent is no longer in memory.
    host.reset();
    host = device(home.path());
    ASSERT_TRUE(host->account().signedIn) << host->log();
    ASSERT_TRUE(host->chatStart() && host->chatSocketOpens()) << host->log();
    ASSERT_EQ(host->friends(), QList<qint64>{guest->userId()});
    EXPECT_EQ(host->sessionContacts(inviteVcf("session_host.vcf")), 3);
    const SessionState second = host->sessionHost(inviteOptions("Hosty"));
    ASSERT_EQ(second.phase, "waitingForPeer") << second.error.toStdString();
    ASSERT_NE(second.code, first.code);
    ASSERT_EQ(guest->sessionJoin(second.code, inviteOptions("Gus")).phase, "live");
    EXPECT_EQ(invitationsSoon(*guest, second.code), 1);
    // The host has seen the guest back (its banner), so its invite step has run again since.
    ASSERT_TRUE(host->sessionWhere([](const SessionState& state) { return state.banners.contains(QStringLiteral("Gus joined")); }));
    guest->sessionPoke(QStringLiteral("thanks"), QStringLiteral("hub"));
    ASSERT_TRUE(host->sessionWhere([](const SessionState& state) { return json::text(state.message, "text") == "thanks"; }));
    EXPECT_EQ(invitationsOf(*guest, second.code), 1);
    EXPECT_EQ(invitationsOf(*guest, first.code), 1);
}

TEST_F(SessionInvitesEndToEnd, AStrangerWhoReadsTheCodeOfAnOpenSessionBefriendsTheHost) {
    auto host = member("hosty");
    auto guest = member("gus");
    ASSERT_TRUE(host && guest);
    // The host's code names its first PIN, which the guest finds the host by.
    ASSERT_FALSE(host->firstPin().isEmpty());
    EXPECT_EQ(host->sessionContacts(inviteVcf("session_host.vcf")), 3);
    const SessionState hosting = host->sessionHost(inviteOptions("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();

    // The guest asks the service, then tells the host by chat; the host's open session checks the
    // proof and asks too. However long the chat takes, the guest hears one of the two sentences.
    const QString said = guest->sessionBefriendHost(hosting.code);
    EXPECT_THAT(said.toStdString(), ::testing::AnyOf("Hosty is your friend now.",
                                                     "Friend request sent to Hosty. You are friends as soon as they say yes."))
        << guest->log();
    const auto told = host->sessionWhere([](const SessionState& state) {
        for (const QString& banner : state.banners)
            if (banner.endsWith(QLatin1String(" scanned your session's code and is your friend now."))) return true;
        return false;
    });
    ASSERT_TRUE(told) << host->log();
    // The banner names the guest.
    EXPECT_TRUE(std::any_of(told->banners.begin(), told->banners.end(), [](const QString& banner) {
        return banner == QLatin1String("gus scanned your session's code and is your friend now.");
    })) << told->banners.join(u'\n').toStdString();
    EXPECT_EQ(host->friends(), QList<qint64>{guest->userId()});
    EXPECT_EQ(guest->friends(), QList<qint64>{host->userId()});
}

}  // namespace
}  // namespace velto
