// The two pass-on switches against the test service: the post's box follows the posts service
// and a refusal puts it back with a banner; the member's box waits for the profile, shows the
// value being sent and refreshes the posts after a change.
#include "broadcast/src/ui/broadcast_route_choice.h"

#include "account/src/services/velto_pins.h"
#include "members/src/member_pictures.h"
#include "post_screen_fixture.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/bars/notification_bar.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

class RouteChoiceTest : public PostScreenTest {
protected:
    // The order matters when a test stops halfway. The window goes first, as its views refer to
    // the profile; then held calls are released, since a load stuck on one would never end, and
    // the profile is destroyed only once it has stopped loading. The pictures and pins it was
    // built on follow. Only the member's test makes a profile, hence the null check.
    void TearDown() override {
        window->closePages();
        probe.reset();
        window.reset();
        service.answerDelayed();
        if (profile) waitUntil([&] { return !profile->loading(); });
        profile.reset();
        pictures.reset();
        pins.reset();
        PostScreenTest::TearDown();
    }
    // Pins and pictures come first because the profile takes both by reference; TearDown destroys
    // them in the reverse order. The picture files go under the test's own directory.
    void makeProfile() {
        pins = std::make_unique<VeltoPins>(*account, prefs);
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        profile = std::make_unique<VeltoProfile>(*account, prefs, *pins, *pictures);
    }
    // Returns the pointer with its own type, so a view can be created, sized and shown in one
    // expression.
    template <typename View>
    View* place(View* view) {
        view->setGeometry(0, 0, 360, 80);
        view->show();
        return view;
    }
    QCheckBox* box(const QWidget* view) const { return view->findChild<QCheckBox*>(); }
    // The posts service refetches Robin's own list on a refresh, so a higher count than before
    // shows that a refresh took place.
    int ownListCalls() const { return int(service.requestsTo("GET", "/api/statuses/mine").size()); }

    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<VeltoProfile> profile;
};

}  // namespace

TEST_F(RouteChoiceTest, ThePostsBoxFollowsTheServiceAndARefusalShowsTheOldValue) {
    // The pass-on flag is left at its default, which means the post carries none; this differs
    // from a flag that is false, where the box is visible but unticked.
    Broadcast unflagged;
    unflagged.id = 5;
    unflagged.userId = 9;
    auto* without = place(new BroadcastRouteChoice(unflagged, *posts, window->home));
    EXPECT_FALSE(box(without)->isVisible()) << "no pass-on flag, no choice";
    delete without;

    const qint64 sal = friendOfRobin("sal");
    loadFriends();
    // A post with this audience reaches Robin with the flag set, so the box is visible and starts
    // ticked.
    post(sal, 1, {{"audience", "zavevid2"}});
    finish(posts->refresh());
    auto* choice = place(new BroadcastRouteChoice(posts->feed().first(), *posts, window->home));
    ASSERT_TRUE(box(choice)->isVisible());
    EXPECT_TRUE(box(choice)->isChecked());
    ASSERT_TRUE(box(choice)->findChild<Tooltip*>());
    EXPECT_EQ(box(choice)->findChild<Tooltip*>()->message(), "Pass this one on to your friends");

    // Holding the answer makes the state in between observable: already unticked, but disabled so
    // that no second change can start.
    service.injectFault("PUT", "/api/statuses/:id/route", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    ASSERT_TRUE(probe->click("Let my friends see this", QAccessible::CheckBox));
    EXPECT_FALSE(box(choice)->isChecked()) << "the new value shows at once";
    EXPECT_FALSE(box(choice)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return !choice->isBusy(); }));
    EXPECT_FALSE(box(choice)->isChecked());
    EXPECT_TRUE(box(choice)->isEnabled());
    // The posts service holds the new value too, not just the box.
    EXPECT_EQ(posts->feed().first().routeZavevid, false);

    // The stored value is now false, so this click tries to tick the box. The refusal must bring
    // it back to unticked, not to the ticked state it had at first.
    service.injectFault("PUT", "/api/statuses/:id/route", ServiceFault::answer(500).times(1));
    ASSERT_TRUE(probe->click("Let my friends see this", QAccessible::CheckBox));
    ASSERT_TRUE(waitUntil([&] { return !choice->isBusy(); }));
    EXPECT_FALSE(box(choice)->isChecked()) << "back at the stored value";
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Not changed: ")) << NotificationBar::lastLoggedText().toStdString();
}

TEST_F(RouteChoiceTest, TheMembersBoxWaitsForTheProfileAndRefreshesThePostsAfterAChange) {
    // In place before the profile exists, so its very first load is the one held.
    service.injectFault("GET", "/api/user", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    makeProfile();
    auto* choice = place(new ZavevidOfZavevidChoice(*profile, *posts, window->home));
    EXPECT_FALSE(box(choice)->isChecked());
    EXPECT_FALSE(box(choice)->isEnabled()) << "the profile is not loaded yet";
    // The explanation is readable from the start, while the box itself still waits.
    EXPECT_TRUE(probe->shows("Only posts their owner allows to be passed on"));
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return box(choice)->isEnabled(); }));
    // Enabled and still unticked: the loaded profile has the setting off.
    EXPECT_FALSE(box(choice)->isChecked());

    // Taken before the click, so that the refresh after the change shows up as a higher count.
    const int listed = ownListCalls();
    service.injectFault("PATCH", "/api/user", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    ASSERT_TRUE(probe->click("Pass friends\u2019 posts on to my other friends", QAccessible::CheckBox));
    EXPECT_TRUE(box(choice)->isChecked()) << "the value being sent";
    EXPECT_FALSE(box(choice)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    service.answerDelayed();
    // Two separate things must happen: the change is settled, and the posts are fetched again,
    // since the setting affects them.
    ASSERT_TRUE(waitUntil([&] { return !choice->pending() && ownListCalls() > listed; }));
    EXPECT_TRUE(box(choice)->isChecked());
    EXPECT_TRUE(box(choice)->isEnabled());
    // Read from the service's account book, which proves that the change was stored and not merely
    // displayed.
    EXPECT_EQ(AccountBook::of(service)->byId(robinId)->profile.value("route_zavevid_broadcasts", false), true);

    // The setting is on by now, so this click tries to turn it off and the failure must leave the
    // box ticked.
    service.injectFault("PATCH", "/api/user", ServiceFault::answer(500).times(1));
    ASSERT_TRUE(probe->click("Pass friends\u2019 posts on to my other friends", QAccessible::CheckBox));
    ASSERT_TRUE(waitUntil([&] { return !choice->pending(); }));
    EXPECT_TRUE(box(choice)->isChecked()) << "the old value after a failure";
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Not changed: ")) << NotificationBar::lastLoggedText().toStdString();
}
