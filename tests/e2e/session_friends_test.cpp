// Friendships made in sessions end to end: the test service program and two client drivers on
// 127.0.0.1. Two signed-in members who meet become friends on their own, each asking the
// service once; a friendship ended stays ended in a later session; a device without an account
// answers no offer, and a written request between the two is answered by hand.
#include "members_fixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <gmock/gmock.h>

namespace velto {
namespace {

QString friendsVcf(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

SessionOptions as(const QString& name) {
    SessionOptions options;
    options.name = name;
    return options;
}

// The people met in sessions as a driver keeps them, one line each: "key|userId|flags".
QStringList keptPeople(const SessionState& state) {
    QStringList lines;
    for (const Json& record : state.trusted) {
        QString key = json::text(record, "key");
        if (key.startsWith(QLatin1String("device:"))) key = QStringLiteral("device:…");
        QStringList flags;
        if (json::flag(record, "friend")) flags.append(QStringLiteral("friend"));
        if (json::flag(record, "unfriended")) flags.append(QStringLiteral("unfriended"));
        lines.append(key + u'|' + QString::number(json::integerOr(record, "userId")) + u'|' + flags.join(u','));
    }
    return lines;
}

class SessionFriendsEndToEnd : public MembersFixture {
protected:
    // The mutual asks the service took, each "asker>asked".
    QStringList asks() const {
        QStringList taken;
        const Json read = service.read("/test/zavevid/mutual");
        for (const Json& ask : json::list(read, "asks").value_or(Json::array()))
            taken.append(QString::number(json::integerOr(ask, "from")) + u'>' + QString::number(json::integerOr(ask, "to")));
        return taken;
    }
    // The driver's session state once `wanted` holds for it, asked again while it does not.
    static std::optional<SessionState> stateOnce(DeviceDriver& driver, const std::function<bool(const SessionState&)>& wanted) {
        const QDeadlineTimer deadline(std::chrono::seconds(20));
        while (!deadline.hasExpired()) {
            const SessionState state = driver.sessionState();
            if (wanted(state)) return state;
            QThread::msleep(50);
        }
        ADD_FAILURE() << "the session never got there\n" << driver.log();
        return std::nullopt;
    }
    // Everything a guest sent before this poke has reached the host once the host shows it.
    static void pokeThrough(DeviceDriver& guest, DeviceDriver& host, const QString& text) {
        guest.sessionPoke(text, QStringLiteral("hub"));
        ASSERT_TRUE(host.sessionWhere([&](const SessionState& state) {
            return json::text(state.message, "text") == text;
        }));
    }
};

TEST_F(SessionFriendsEndToEnd, TwoMembersWhoMeetBecomeFriendsOnceAndAnEndedFriendshipStaysEnded) {
    auto host = member("hosty");
    auto gus = member("gus");
    ASSERT_TRUE(host && gus);
    const qint64 hostId = host->userId();
    const qint64 gusId = gus->userId();
    EXPECT_EQ(host->sessionContacts(friendsVcf("session_host.vcf")), 3);
    EXPECT_EQ(gus->sessionContacts(friendsVcf("session_guest1.vcf")), 3);

    const SessionState hosting = host->sessionHost(as("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    ASSERT_EQ(gus->sessionJoin(hosting.code, as("Gus")).phase, "live");

    const auto settled = [](const QString& seat) {
        return [seat](const SessionState& state) {
            return state.friends == QStringList{seat} && state.pendingConfirmations == 0 && state.trusted.size() == 1;
        };
    };
    const auto atHost = stateOnce(*host, settled("p1"));
    const auto atGus = stateOnce(*gus, settled("hub"));
    ASSERT_TRUE(atHost && atGus);
    EXPECT_EQ(keptPeople(*atHost), QStringList{"device:…|" + QString::number(gusId) + "|friend"});
    EXPECT_EQ(keptPeople(*atGus), QStringList{"device:…|" + QString::number(hostId) + "|friend"});
    EXPECT_TRUE(atHost->friendRequest.is_null() && atHost->friendReply.is_null());
    // Each side asked once; the second ask made them friends.
    QStringList taken = asks();
    std::sort(taken.begin(), taken.end());
    QStringList both{QString::number(hostId) + '>' + QString::number(gusId), QString::number(gusId) + '>' + QString::number(hostId)};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(taken, both);
    EXPECT_EQ(host->friends(), QList<qint64>{gusId});
    EXPECT_EQ(gus->friends(), QList<qint64>{hostId});

    // The host ends it: on the service for both, and here for good.
    const Json ended = host->sessionUnfriend(QStringLiteral("p1"));
    ASSERT_EQ(ended.value("trusted", Json::array()).size(), 1u) << ended.dump();
    EXPECT_TRUE(json::flag(ended["trusted"][0], "unfriended"));
    EXPECT_EQ(host->friends(), QList<qint64>{});
    EXPECT_EQ(gus->friends(), QList<qint64>{});

    // A later session: the automatic offers come again, and the host answers none of them.
    // The drivers' events of the first session may still be unread, so the new one is asked for.
    gus->sessionLeave();
    host->sessionLeave();
    host->sessionHost(as("Hosty"));
    const auto again = stateOnce(*host, [&](const SessionState& state) {
        return state.phase == "waitingForPeer" && !state.code.isEmpty() && state.code != hosting.code &&
               state.detail == "Waiting for someone to scan";
    });
    ASSERT_TRUE(again);
    gus->sessionJoin(again->code, as("Gus"));
    ASSERT_TRUE(stateOnce(*gus, [&](const SessionState& state) {
        return state.phase == "live" && state.code == again->code && !state.participants.isEmpty();
    }));
    pokeThrough(*gus, *host, QStringLiteral("still there?"));
    const SessionState later = host->sessionState();
    EXPECT_EQ(later.friends, QStringList{});
    EXPECT_EQ(keptPeople(later), QStringList{"device:…|" + QString::number(gusId) + "|unfriended"});
    EXPECT_EQ(asks().size(), 2);
    EXPECT_EQ(host->friends(), QList<qint64>{});
    EXPECT_EQ(gus->friends(), QList<qint64>{});
}

TEST_F(SessionFriendsEndToEnd, ADeviceWithoutAnAccountAnswersNoOfferButARequestByHand) {
    auto host = member("hosty");
    auto guest = device();
    ASSERT_TRUE(host && guest && guest->ready());
    EXPECT_EQ(host->sessionContacts(friendsVcf("session_host.vcf")), 3);
    EXPECT_EQ(guest->sessionContacts(friendsVcf("session_guest1.vcf")), 3);
    const SessionState hosting = host->sessionHost(as("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    ASSERT_EQ(guest->sessionJoin(hosting.code, as("Ida")).phase, "live");

    pokeThrough(*guest, *host, QStringLiteral("hello"));
    EXPECT_EQ(keptPeople(host->sessionState()), QStringList{});
    EXPECT_EQ(keptPeople(guest->sessionState()), QStringList{});
    EXPECT_EQ(asks(), QStringList{});

    // Without an account the guest cannot ask; the host can, and the guest says yes.
    EXPECT_FALSE(guest->sessionFriendRequest(QStringLiteral("hub"), QStringLiteral("Be my friend")));
    ASSERT_TRUE(host->sessionFriendRequest(QStringLiteral("p1"), QStringLiteral("  Met you here  ")));
    const auto asked = guest->sessionWhere([](const SessionState& state) { return !state.friendRequest.is_null(); });
    ASSERT_TRUE(asked);
    EXPECT_EQ(json::text(asked->friendRequest, "name"), "Hosty");
    EXPECT_EQ(json::text(asked->friendRequest, "text"), "Met you here");
    EXPECT_EQ(json::text(asked->friendRequest, "whyNotOnServer"),
              "This device isn't logged in, so the friendship is kept on this device only until you log in.");
    guest->sessionAnswerFriend(true);
    const auto answered = host->sessionWhere([](const SessionState& state) { return !state.friendReply.is_null(); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(json::text(answered->friendReply, "name"), "Ida");
    EXPECT_TRUE(json::flag(answered->friendReply, "accepted"));
    const auto hostKept = stateOnce(*host, [](const SessionState& state) { return state.trusted.size() == 1; });
    const auto guestKept = stateOnce(*guest, [](const SessionState& state) { return state.trusted.size() == 1; });
    ASSERT_TRUE(hostKept && guestKept);
    EXPECT_EQ(keptPeople(*hostKept), QStringList{"device:…|0|friend"});
    EXPECT_EQ(keptPeople(*guestKept), QStringList{"device:…|" + QString::number(host->userId()) + "|friend"});
    // Neither side has an account on both ends, so the service is never asked.
    EXPECT_EQ(asks(), QStringList{});
    EXPECT_EQ(host->friends(), QList<qint64>{});
}

}  // namespace
}  // namespace velto
