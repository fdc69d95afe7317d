// The legend of who is in the session: the member first among the people by seat, each in
// their seat colour, and a tap on another person hiding or showing their contacts.
#include "session_share/src/ui/session_people_legend.h"

#include "contact_flows_fixture.h"
#include "session_share/src/ui/participant_colors.h"

namespace velto {
namespace {

using namespace testing_support;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SessionPeopleLegendTest : public SessionContactsTest {};

TEST_F(SessionPeopleLegendTest, ListsTheMemberAndTheReadyPeopleBySeatAndTapsHideOrShowThem) {
    SessionController& ana = join("Ana");
    join("Ben");
    auto* legend = new SessionPeopleLegend(&ana, window.home);
    legend->show();
    session.settle();
    QStringList names;
    for (LegendPerson* person : legend->people()) names.append(person->accessibleName());
    // Ana sits at seat 1, between the host and Ben.
    EXPECT_EQ(names, (QStringList{"Hosty", "You (Ana)", "Ben"}));
    // Each entry holds whether it is the member, the name and the seat, so the order 0, 1, 2 shows
    // the sorting by seat.
    EXPECT_EQ(legendEntries(ana), (QList<LegendEntry>{{false, "Hosty", 0}, {true, "Ana", 1}, {false, "Ben", 2}}));

    LegendPerson* ben = legend->people().last();
    EXPECT_TRUE(ben->isCheckable());
    // The member's own entry cannot be switched, as only other people's contacts can be hidden.
    EXPECT_FALSE(legend->people()[1]->isCheckable());
    EXPECT_EQ(ben->toolTip(), "Hide their contacts");
    EXPECT_EQ(ben->accessibleDescription(), "Shown");
    ben->click();
    session.settle();
    // Hiding is kept by seat, not by name: Ben sits at seat 2.
    EXPECT_EQ(ana.contacts().hiddenSeats().value(), QSet<int>{2});
    // The entry is fetched again, so the checks hold for what the legend shows after the change.
    ben = legend->people().last();
    EXPECT_TRUE(ben->contactsHidden());
    EXPECT_FALSE(ben->isChecked());
    EXPECT_EQ(ben->toolTip(), "Show their contacts");
    EXPECT_EQ(ben->accessibleDescription(), "Hidden");
    ben->click();
    session.settle();
    EXPECT_TRUE(ana.contacts().hiddenSeats().value().isEmpty());
    EXPECT_FALSE(legend->people().last()->contactsHidden());
    delete legend;
}

TEST_F(SessionPeopleLegendTest, ATapAndSomeoneJoiningLeaveTheFocusOnItsPerson) {
    SessionController& ana = join("Ana");
    join("Ben");
    auto* legend = new SessionPeopleLegend(&ana, window.home);
    legend->show();
    session.settle();
    LegendPerson* ben = legend->people().last();
    // Focus arrives through the event loop, so it is awaited before the tap.
    ben->setFocus();
    ASSERT_TRUE(waitUntil([&] { return ben->hasFocus(); }));
    ben->click();
    session.settle();
    // The same pointer means that the legend updated the entry in place. A rebuilt one would lose
    // the keyboard focus.
    EXPECT_EQ(legend->people().last(), ben);
    EXPECT_TRUE(ben->contactsHidden());
    join("Cy");
    session.settle();
    // Cy comes after Ben, so the four are Hosty, Ana, Ben and Cy, and Ben keeps index 2 along with
    // his focus and hidden state.
    ASSERT_EQ(legend->people().size(), 4);
    EXPECT_EQ(legend->people()[2], ben);
    EXPECT_TRUE(ben->hasFocus());
    EXPECT_TRUE(ben->contactsHidden());
    delete legend;
}

}  // namespace
}  // namespace velto
