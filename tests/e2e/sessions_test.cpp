// Sessions end to end: three client drivers on 127.0.0.1, each with its own vCard file, meet
// in one session hosted by the first and learn which contacts they share.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

// VELTO_SOURCE_DIR must expand to a string literal, because it is joined to the literal after it
// when the code is compiled. The vCards are so read from the source tree, whatever the working
// directory is.
QString fixture(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

SessionOptions named(const QString& name) {
    SessionOptions options;
    options.name = name;
    return options;
}

using SessionsEndToEnd = MembersFixture;

TEST_F(SessionsEndToEnd, ThreeDevicesLearnTheContactsTheyShareAndFollowOneLeaving) {
    auto host = device();
    auto gus = device();
    auto ida = device();
    ASSERT_TRUE(host->ready() && gus->ready() && ida->ready());
    EXPECT_EQ(host->sessionContacts(fixture("session_host.vcf")), 3);
    EXPECT_EQ(gus->sessionContacts(fixture("session_guest1.vcf")), 3);
    EXPECT_EQ(ida->sessionContacts(fixture("session_guest2.vcf")), 2);

    const SessionState hosting = host->sessionHost(named("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    EXPECT_EQ(hosting.role, "hub");
    // Gus has to join before Ida: seats go by order of joining here, and the seat ids p1 and p2
    // are written into the expected holder lists below.
    const SessionState gusJoined = gus->sessionJoin(hosting.code, named("Gus"));
    ASSERT_EQ(gusJoined.phase, "live") << gusJoined.error.toStdString();
    EXPECT_EQ(gusJoined.seat, "p1");
    const SessionState idaJoined = ida->sessionJoin(hosting.code, named("Ida"));
    ASSERT_EQ(idaJoined.phase, "live") << idaJoined.error.toStdString();

    // Joining and learning the shared contacts are separate steps, so being live is not enough to
    // check the lists. The wait also needs two others present and two holders on the last contact,
    // Casey, whom both others have; Blake has one holder.
    auto bothOthers = [](const SessionState& state) {
        int present = 0;
        for (const auto& person : state.participants) present += person.present ? 1 : 0;
        // The empty check must stay in front of last(), which may not be called on an empty list.
        return state.phase == "live" && present == 2 && !state.mutual.isEmpty() &&
               state.mutual.last().holders.size() == 2;
    };
    const auto onHost = host->sessionWhere(bothOthers);
    ASSERT_TRUE(onHost);
    // The names come from the device's own file and the seats after the colon are the other
    // holders. Casey is therefore "Casey Moon:p1,p2" here and "Casey:hub,p2" for Gus, who does not
    // see his own p1.
    EXPECT_EQ(onHost->mutualHolders(), (QStringList{"Blake Rivers:p1", "Casey Moon:p1,p2"}));
    EXPECT_EQ(onHost->mutual[1].numbers, (QStringList{"+14155550103"}));
    const auto onGus = gus->sessionWhere(bothOthers);
    ASSERT_TRUE(onGus);
    EXPECT_EQ(onGus->mutualHolders(), (QStringList{"Blake R.:hub", "Casey:hub,p2"}));
    const auto seesGusAndTheSharedContact = [](const SessionState& state) {
        for (const auto& person : state.participants)
            if (person.id == "p1" && person.present && !state.mutual.isEmpty() && state.mutual[0].holders.size() == 2)
                return true;
        return false;
    };
    // The digests may all have come in before Ida's join was answered: then the answer shows it.
    const auto onIda = seesGusAndTheSharedContact(idaJoined) ? std::optional<SessionState>(idaJoined)
                                                             : ida->sessionWhere(seesGusAndTheSharedContact);
    ASSERT_TRUE(onIda);
    EXPECT_EQ(onIda->mutualHolders(), (QStringList{"Casey M:hub,p1"}));

    ida->sessionLeave();
    // Someone who left stays in the participants with present turned off. Both shared contacts
    // remain, and Casey drops from two holders to one, so the wait needs the departure and the
    // shortened list together.
    auto idaGone = [](const SessionState& state) {
        for (const auto& person : state.participants)
            if (person.id == "p2") return !person.present && state.mutual.size() == 2 && state.mutual[1].holders.size() == 1;
        return false;
    };
    const auto hostAfter = host->sessionWhere(idaGone);
    ASSERT_TRUE(hostAfter);
    EXPECT_EQ(hostAfter->mutualHolders(), (QStringList{"Blake Rivers:p1", "Casey Moon:p1"}));
    EXPECT_EQ(hostAfter->phase, "live");
    const auto gusAfter = gus->sessionWhere(idaGone);
    ASSERT_TRUE(gusAfter);
    EXPECT_EQ(gusAfter->mutualHolders(), (QStringList{"Blake R.:hub", "Casey:hub"}));

    host->sessionLeave();
    // A guest leaving kept the session live; the host leaving ends it for the guest who is still
    // there.
    EXPECT_TRUE(gus->sessionWhere([](const SessionState& state) { return state.ended; }));
}

}  // namespace
}  // namespace velto
