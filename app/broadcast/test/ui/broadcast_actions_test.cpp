// The save toggle and the delete question against the test service, with the banners a member
// sees; friends' colours and the audience icons.
#include "broadcast/src/ui/broadcast_actions.h"

#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "post_screen_fixture.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// The delete question's coroutine ends after a button is pressed, so a test starts it with watch,
// presses through answer and then waits for done.
class PostActionsTest : public PostScreenTest {
protected:
    // Presses the question's button of that name. The calls run on the real clock, so the waits
    // turn the event loop rather than the probe's virtual clock.
    void answer(const QString& label) {
        ASSERT_TRUE(waitUntil([&] { return probe->shows("Delete this post?") && probe->widget(label, QAccessible::Button); }));
        for (QPushButton* button : window->window.findChildren<QPushButton*>())
            if (button->accessibleName() == label && button->isVisible()) button->click();
        // Waits until the question has gone, so that the next call cannot press a button of the
        // one just answered.
        ASSERT_TRUE(waitUntil([&] { return !probe->shows("Delete this post?"); }));
    }

};

}  // namespace

TEST_F(PostActionsTest, SavingAndUnsavingSayWhereThePostStays) {
    const Broadcast own = ownPost();
    auto saved = finish(toggleBroadcastSaved(window->home, own, *posts));
    // The outer value says that the call ended with a result, the inner one that this result holds
    // the changed post.
    ASSERT_TRUE(saved->value && saved->value->has_value());
    EXPECT_TRUE((*saved->value)->saved);
    EXPECT_TRUE(NotificationBar::showing("Saved: it stays under Saved after it ends."));

    // Hands in the post that came back, which carries saved = true; own still holds the state from
    // before the first toggle.
    auto unsaved = finish(toggleBroadcastSaved(window->home, **saved->value, *posts));
    ASSERT_TRUE(unsaved->value && unsaved->value->has_value());
    EXPECT_FALSE((*unsaved->value)->saved);
    EXPECT_TRUE(NotificationBar::showing("No longer saved."));

    service.injectFault("*", QStringLiteral("/api/statuses/%1/save").arg(own.id), ServiceFault::answer(500).times(1));
    auto refused = finish(toggleBroadcastSaved(window->home, own, *posts));
    // A refused save still ends with a value; the empty inner optional is what tells the caller
    // that nothing changed.
    ASSERT_TRUE(refused->value);
    EXPECT_FALSE(refused->value->has_value());
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Not saved: ")) << NotificationBar::lastLoggedText().toStdString();
}

TEST_F(PostActionsTest, DeleteAsksFirstAndKeepLeavesThePost) {
    const Broadcast own = ownPost();
    // The three runs share one post and their order counts: Keep and the refused delete must both
    // leave it there for the last run to remove.
    auto kept = watch(deleteBroadcastAsking(window->home, own, *posts));
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Delete this post?"); }));
    EXPECT_TRUE(probe->shows("It goes for everyone, with its replies. This cannot be undone."));
    answer("Keep");
    ASSERT_TRUE(waitUntil([&] { return kept->done; }));
    EXPECT_EQ(kept->value, false);
    // The result false would also fit a delete that was tried and refused, so the request list
    // proves that Keep sent nothing.
    EXPECT_TRUE(service.requestsTo("DELETE", QStringLiteral("/api/statuses/%1").arg(own.id)).isEmpty());

    service.injectFault("DELETE", QStringLiteral("/api/statuses/%1").arg(own.id), ServiceFault::answer(500).times(1));
    auto refused = watch(deleteBroadcastAsking(window->home, own, *posts));
    answer("Delete");
    ASSERT_TRUE(waitUntil([&] { return refused->done; }));
    // The same false as for Keep; the banner is what tells the member that the delete failed.
    EXPECT_EQ(refused->value, false);
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Not deleted: ")) << NotificationBar::lastLoggedText().toStdString();
    // The post leaves the member's own list after the service has agreed, so a refusal keeps it at
    // 1.
    EXPECT_EQ(posts->mine().size(), 1);

    auto deleted = watch(deleteBroadcastAsking(window->home, own, *posts));
    answer("Delete");
    ASSERT_TRUE(waitUntil([&] { return deleted->done; }));
    EXPECT_EQ(deleted->value, true);
    EXPECT_TRUE(NotificationBar::showing("Post deleted."));
    EXPECT_TRUE(posts->mine().isEmpty());
}

TEST_F(PostActionsTest, NoBannerOnceThePageHasClosed) {
    const Broadcast own = ownPost();
    // A page of its own can be deleted during the call while the window and the posts service live
    // on.
    auto* page = new QWidget(&window->window);
    // The 200 ms hold the answer back, so the save is still under way when the page goes.
    service.injectFault("*", QStringLiteral("/api/statuses/%1/save").arg(own.id), ServiceFault::delayed(std::chrono::milliseconds(200)));
    auto saving = watch(toggleBroadcastSaved(page, own, *posts));
    delete page;
    // The save runs to its end without its page; what falls away is the banner.
    ASSERT_TRUE(waitUntil([&] { return saving->done; }));
    EXPECT_FALSE(NotificationBar::showing("Saved: it stays under Saved after it ends."));
}

TEST(FriendColourTest, NoneForTheMemberAndNoOneElseTheSlotsColour) {
    QWidget screen;
    Theme::provide(&screen, AppTheme::dark());
    // No conversations, friends or stored preferences, and a clock held at 0, so the place of 12
    // depends on nothing outside this test.
    struct Sources final : FriendColourSources {
        qint64 userId() override { return 7; }
        QList<Conversation> conversations() override { return {}; }
        QList<FriendInfo> friends() override { return {}; }
        std::optional<QString> readPreference(const QString&) override { return std::nullopt; }
        bool writePreference(const QString&, const QString&) override { return true; }
        Timestamp now() override { return Timestamp::fromMillis(0); }
        void restartTimer(qint64, std::function<void()>) override {}
    } sources;
    const VeltoFriendColours colours(sources, 1);
    // The member's own id, 7, has no colour, and neither have 0 and -3, which name no one.
    EXPECT_FALSE(friendColour(&screen, 7, 7, colours));
    EXPECT_FALSE(friendColour(&screen, 0, 7, colours));
    EXPECT_FALSE(friendColour(&screen, -3, 7, colours));
    // Looked up once through the screen's dark theme and once with the flag set to true: both must
    // give the colour of the place that 12 holds.
    EXPECT_EQ(friendColour(&screen, 12, 7, colours), VeltoFriendPalette::inContext(&screen, colours.placeOf(12)));
    EXPECT_EQ(friendColour(&screen, 12, 7, colours), VeltoFriendPalette::of(colours.placeOf(12), true));
}

TEST(AudienceIconTest, EveryAudienceHasAGlyphOfItsOwn) {
    QSet<QString> names;
    for (const BroadcastAudience audience : broadcastAudiences) {
        const QString name = audienceIcon(audience);
        EXPECT_FALSE(VeltoIcons::glyph(name).isEmpty()) << name.toStdString();
        names.insert(name);
    }
    // The set drops duplicates, so two audiences with the same icon name would leave it one short.
    EXPECT_EQ(names.size(), 10);
}
