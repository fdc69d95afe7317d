// The posts page against the test service: the filter steps, the groups its feed is built from,
// the tab requests, and the friends tab with its heading and menu actions.
#include "broadcast/src/ui/broadcast_page.h"

#include "account/src/services/appear_offline.h"
#include "app/places/test/fake_geolocation.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/nearby_broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_scroll_feed.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "post_screen_fixture.h"
#include "routes/broadcast_book.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/pull_to_refresh.h"
#include "wait_for_calls.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Names come out in the table's order, not in the order of choosing, so a set of filters has one
// spelling. With zavevid and all chosen it gives "zavevid,nearby", and with none an empty string.
QString shownOf(const PostsFilters& filters) {
    QStringList names;
    const std::pair<PostsFilter, const char*> all[] = {{PostsFilter::yours, "yours"},
                                                       {PostsFilter::yoursActive, "active"},
                                                       {PostsFilter::zavevid, "zavevid"},
                                                       {PostsFilter::zavevidOfZavevid, "passed"},
                                                       {PostsFilter::all, "nearby"},
                                                       {PostsFilter::palettes, "palettes"}};
    for (const auto& [filter, name] : all)
        if (filters.has(filter)) names.append(name);
    return names.join(",");
}

// Robin starts each test with one friend, sam, and the initial filters. The chosen filters and the
// requested tab are reached through static functions of BroadcastPage and outlive a page, so
// TearDown resets both to keep one test from steering the next. Tests of the feed's content call
// feedOf() without a page; the others call open().
class PostsPageTest : public PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        finish(offline->load());
        nearby = std::make_unique<NearbyBroadcasts>(*account, newClient());
        // The friendship is made before loadFriends(), so the loaded list already holds it and
        // labelOf(sam) has a name to give.
        sam = friendOfRobin("sandy");
        loadFriends();
        BroadcastPage::shownFilters() = PostsFilters::initial();
    }
    void TearDown() override {
        // Pages close first, while the nearby and offline services that they were given still
        // exist; those are reset further down, before the base class takes down the account they
        // were made with.
        if (window) window->closePages();
        page = nullptr;
        BroadcastPage::openTab().setValue(std::nullopt);
        BroadcastPage::shownFilters() = PostsFilters::initial();
        nearby.reset();
        offline.reset();
        PostScreenTest::TearDown();
    }

    // Built anew from the stores at each call, so a test sees the effect of a refresh or a viewed
    // mark by calling it again. The time comes from Clock, which lets a VirtualTime decide what
    // has run out.
    PostsFeed feedOf(const PostsFilters& filters) {
        return postsFeed(filters, {*posts, *friends, *nearby, robinId, Clock::nowUtc()});
    }
    // "name title" per entry, with Sam's label read as "Sam".
    QString named(const PostsFeed& feed) const {
        QStringList list;
        for (const FeedEntry& entry : feed.entries)
            list.append((entry.name == friends->labelOf(sam) ? QStringLiteral("Sam") : entry.name) + " " + entry.broadcast.title);
        return list.join(" | ");
    }
    void open() {
        ScrollFeedServices feed{PostPageServices{*posts, *offline, *account, *friends}};
        feed.colourOf = [this](const QWidget* context, qint64 userId) {
            return friendColour(context, userId, robinId, VeltoFriendColours::instance());
        };
        // The route's function captures feed by value and so keeps its own copy, independent of
        // this method's local. It also sets page, which is null until the route has built its
        // widget; hence the null check in the wait below.
        window->nav->open(PageRoute::of(
            [this, feed] {
                auto* extra = new QPushButton("Extra");
                extra->setAccessibleName("Extra");
                return page = new BroadcastPage({extra}, BroadcastPage::Services{feed, *nearby});
            },
            {"posts", {}}));
        ASSERT_TRUE(waitUntil([&] { return page && page->isVisible(); }));
    }

    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<NearbyBroadcasts> nearby;
    BroadcastPage* page = nullptr;
    qint64 sam = 0;
};

}  // namespace

TEST(PostsFilters, StepsAndExclusions) {
    // One object goes through all the steps, so each row starts from what the row before left, and
    // their order matters. The "palettes alone" step, for instance, drops the zavevid and nearby
    // filters chosen just before it.
    PostsFilters filters;
    // Mine goes round in three taps: yours, active, none. Its label names the active state only
    // while that filter is on, so after the third tap it reads "Mine" again although nothing is
    // chosen.
    const struct {
        const char* what;
        std::function<void(PostsFilters&)> step;
        const char* shown;
        const char* mine;
    } steps[] = {
        {"first Mine tap", [](PostsFilters& f) { f.stepMine(); }, "yours", "Mine"},
        {"second", [](PostsFilters& f) { f.stepMine(); }, "active", "Mine (active)"},
        {"third", [](PostsFilters& f) { f.stepMine(); }, "", "Mine"},
        {"two others", [](PostsFilters& f) { f.toggle(PostsFilter::zavevid, true), f.toggle(PostsFilter::all, true); }, "zavevid,nearby", "Mine"},
        {"palettes alone", [](PostsFilters& f) { f.toggle(PostsFilter::palettes, true); }, "palettes", "Mine"},
        {"another removes palettes", [](PostsFilters& f) { f.toggle(PostsFilter::yoursActive, true); }, "active", "Mine (active)"},
        {"Mine removes Mine (active)", [](PostsFilters& f) { f.toggle(PostsFilter::yours, true); }, "yours", "Mine"},
        {"palettes off leaves none", [](PostsFilters& f) { f.toggle(PostsFilter::palettes, true), f.toggle(PostsFilter::palettes, false); }, "", "Mine"},
    };
    for (const auto& step : steps) {
        step.step(filters);
        EXPECT_EQ(shownOf(filters), step.shown) << step.what;
        EXPECT_EQ(filters.mineLabel(), step.mine) << step.what;
    }
    EXPECT_EQ(shownOf(PostsFilters::initial()), "yours,zavevid,passed");
}

TEST_F(PostsPageTest, GroupsPutUnseenFirstThenNewestAndFiltersChooseThem) {
    // The second argument orders the posts by age, higher being newer: Robin's are 1 and 4, Sam's
    // 2 and 3. That puts Sam's pair between Robin's two when time alone decides.
    post(robinId, 1, Json{{"title", "own old"}});
    const qint64 ended = post(robinId, 4, Json{{"title", "own ended"}});
    broadcast_book::end(service, ended);
    post(sam, 2, Json{{"title", "sam a"}});
    post(sam, 3, Json{{"title", "sam b"}});
    finish(posts->refresh());

    // Sam's posts are unseen: their group comes first, newest post first.
    EXPECT_EQ(named(feedOf(PostsFilters::initial())),
              "Sam sam b | Sam sam a | You own ended | You own old");
    PostsFilters active;
    active.toggle(PostsFilter::yoursActive, true);
    EXPECT_EQ(named(feedOf(active)), "You own old") << "an ended post is not active";
    // A copy of the feed, so that the loop doesn't walk a list that marking a post as viewed may
    // change.
    const QList<Broadcast> shown = posts->feed();
    for (const Broadcast& seen : shown) finish(posts->markViewed(seen));
    // With nothing unseen the order is 4, 3, 2, 1. Robin's two posts are not held together as one
    // group: Sam's pair stands between them.
    EXPECT_EQ(named(feedOf(PostsFilters::initial())),
              "You own ended | Sam sam b | Sam sam a | You own old")
        << "all seen: newest group first";

    EXPECT_EQ(feedOf(PostsFilters()).emptyText, "Choose Mine, Zavevid or Nearby above.");
    EXPECT_TRUE(feedOf(PostsFilters()).entries.isEmpty());
    // This feed still holds "own old", yet it has its text. The text follows from the filters, and
    // only entries tells whether the feed is empty.
    EXPECT_EQ(feedOf(active).emptyText, "No posts to show.");
    PostsFilters palettes;
    palettes.toggle(PostsFilter::palettes, true);
    EXPECT_TRUE(feedOf(palettes).entries.isEmpty());
    EXPECT_EQ(feedOf(palettes).emptyText, "No colour palettes yet. Share one: Post, then Share palette.");
}

TEST_F(PostsPageTest, ALivePostRunsOutOnTheServicesClock) {
    // Made before the posts, so that their hour and the later checks run on the same virtual time.
    VirtualTime clock;
    const qint64 ofSam = post(sam, 1, Json{{"title", "sam's hour"}});
    // Sam posts it again for one hour, and Robin posts for one hour.
    ApiClient::PostOptions asSam;
    // The account's own client speaks for Robin, so this one request carries Sam's token to repost
    // as Sam.
    asSam.token = tokens.value(sam);
    ASSERT_TRUE(finish(account->api().post(QStringLiteral("/api/statuses/%1/repost").arg(ofSam),
                                           Json{{"durationHours", 1}, {"permanent", false}}, asSam))
                    ->value);
    NewBroadcast draft;
    draft.hours = 1;
    draft.title = "own hour";
    draft.text = "for an hour";
    ASSERT_FALSE(finish(posts->post(draft))->error);
    ASSERT_EQ(posts->mine().size(), 1);
    PostsFilters active({PostsFilter::yoursActive, PostsFilter::zavevid});
    EXPECT_EQ(named(feedOf(active)), "Sam sam's hour | You own hour");

    // Half of the hour is gone and half is left, so both posts are still in the feed and their
    // line speaks of the last hour.
    velto::testing::advanceOverCalls(clock, std::chrono::minutes(30), std::chrono::minutes(30));
    ASSERT_EQ(posts->feed().size(), 2);
    for (const Broadcast& post : posts->feed())
        EXPECT_TRUE(broadcastWhenLine(post).endsWith("Goes within the hour")) << broadcastWhenLine(post).toStdString();

    // 30 and 31 minutes make 61, one minute past the hour that both posts were given.
    velto::testing::advanceOverCalls(clock, std::chrono::minutes(31), std::chrono::minutes(31));
    finish(posts->refresh());
    ASSERT_FALSE(posts->error().has_value());
    EXPECT_TRUE(posts->feed().isEmpty()) << named(feedOf(PostsFilters::initial())).toStdString();
    // Robin's post stays in mine() after it has run out. The active filter must therefore judge it
    // by time, and the empty feed below shows that it does.
    EXPECT_EQ(posts->mine().size(), 1);
    EXPECT_EQ(named(feedOf(active)), "");
}

TEST_F(PostsPageTest, ANearbyPostViewedOnceStaysViewedInTheFeed) {
    const qint64 lee = member("lee");  // no friend: the post comes only through Nearby
    const qint64 near = post(lee, 6, Json{{"audience", "public"}, {"title", "near"}});
    places_test::FakeGeolocation location;
    // The answer is made up, but its id is that of the post just made, so the view reported later
    // is for a post the service knows.
    const Json listed{{"statuses", Json::array({Json{{"id", near},
                                                      {"userId", lee},
                                                      {"title", "near"},
                                                      {"audience", "public"},
                                                      {"createdAt", "2026-12-01T10:06:00.000Z"}}})}};
    service.injectFault("GET", "/api/statuses/nearby", ServiceFault::answer(200, listed));
    // Ties the two stores together, so that a view marked through posts also reaches the copy that
    // nearby holds.
    posts->followNearby(*nearby);
    finish(nearby->refresh());
    PostsFilters nearbyOnly;
    nearbyOnly.toggle(PostsFilter::all, true);
    ASSERT_EQ(feedOf(nearbyOnly).entries.size(), 1);
    ASSERT_TRUE(posts->unseen(feedOf(nearbyOnly).entries[0].broadcast));

    // The spy and the cleared request list come after the refresh, so the counts below belong to
    // the view alone.
    QSignalSpy told(nearby.get(), &NearbyBroadcasts::changed);
    service.clearRequests();
    finish(posts->markViewed(feedOf(nearbyOnly).entries[0].broadcast));
    EXPECT_EQ(told.count(), 1);
    // Read afresh, because the entry handed to markViewed() was a copy from before. value(0) gives
    // a default entry when the list is empty, where an index would be out of range.
    const FeedEntry entry = feedOf(nearbyOnly).entries.value(0);
    EXPECT_TRUE(entry.broadcast.viewed);
    EXPECT_FALSE(posts->unseen(entry.broadcast));
    EXPECT_EQ(int(service.requestsTo("POST", QStringLiteral("/api/statuses/%1/view").arg(near)).size()), 1);
    // Reported again (another page), the viewed copy is left alone.
    finish(posts->markViewed(entry.broadcast));
    EXPECT_EQ(told.count(), 1);
}

TEST_F(PostsPageTest, AFriendColourChangeRedrawsTheWashOfTheirPost) {
    post(sam, 2, Json{{"title", "At the lake"}});
    BroadcastPage::openTab().setValue(0);
    open();
    ASSERT_TRUE(waitUntil([&] { return page->feed()->entries().size() == 1 && page->feed()->pageAt(0); }));
    // Looks the page up at each call, since drawing the feed again may put another widget in its
    // place.
    const auto washAt = [&] {
        ScrollFeedPage* shown = page->feed()->pageAt(0);
        return shown ? shown->grab().toImage().pixelColor(shown->width() / 2, shown->height() / 2) : QColor();
    };
    // Rested on, the post is reported viewed and drawn again; the colour is read after that.
    ASSERT_TRUE(waitUntil([&] { return !page->feed()->entries().isEmpty() && page->feed()->entries()[0].broadcast.viewed; }));
    ASSERT_TRUE(waitUntil([&] { return page->feed()->pageAt(0)->isVisible(); }));
    const QColor before = washAt();

    VeltoFriendColours& colours = VeltoFriendColours::instance();
    const int was = colours.placeOf(sam).value_or(VeltoFriendColours::noPlace);
    // The remainder keeps next below noPlace, so it is a real place. If sam had none, was equals
    // noPlace and next becomes 1. The place that mine() returns is stepped over, and the result
    // still differs from was.
    int next = (was + 1) % VeltoFriendColours::noPlace;
    if (next == colours.mine()) next = (next + 1) % VeltoFriendColours::noPlace;
    colours.choose(sam, next);
    ASSERT_EQ(colours.placeOf(sam), next);
    // Without a chat user here the store does not rank, which is where it tells of a change.
    emit colours.changed();
    EXPECT_TRUE(waitUntil([&] { return washAt() != before; })) << before.name().toStdString();
}

TEST_F(PostsPageTest, TheFeedTabShowsThePostsAndTabRequestsAreHeldToTheTabs) {
    post(sam, 2, Json{{"title", "At the lake"}});
    // The page has two tabs, 0 and 1, so a request for 2 ends at 1. It is set before the page
    // exists, which tests that a waiting request is taken up on opening.
    BroadcastPage::openTab().setValue(2);
    open();
    EXPECT_EQ(page->currentTab(), BroadcastPage::zavevid) << "held to the last tab";
    EXPECT_FALSE(BroadcastPage::openTab().value()) << "and the request is reset";
    ASSERT_TRUE(waitUntil([&] { return page->feed()->entries().size() == 1; }));
    EXPECT_EQ(page->postsCount(), 1);
    // The friends tab is in front, so Sam's post has not been rested on and still counts as new.
    EXPECT_EQ(page->tabs()->tabToolTip(BroadcastPage::posts), "Posts, 1 new");

    // None of these moves the page: 5 is held to the last tab, -1 does not lead to the first, and
    // 1 is already open. Each request is cleared all the same, so that it can't act later.
    for (int asked : {5, -1, 1}) {
        BroadcastPage::openTab().setValue(asked);
        EXPECT_EQ(page->currentTab(), BroadcastPage::zavevid) << asked;
        EXPECT_FALSE(BroadcastPage::openTab().value()) << asked;
    }
    BroadcastPage::openTab().setValue(0);
    EXPECT_EQ(page->currentTab(), BroadcastPage::posts);
    EXPECT_TRUE(probe->shows("At the lake"));
    EXPECT_TRUE(probe->shows("New post"));

    // The refresh runs its steps and comes back; the given action stays in the bar.
    ASSERT_TRUE(probe->click("Refresh"));
    // Read straight after the click, before the event loop can finish the refresh. The wait below
    // then asks for both the end of the work and the return of the button.
    EXPECT_TRUE(page->isBusy());
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && probe->find("Refresh"); }));
    EXPECT_TRUE(probe->shows("Extra"));

    // Mine's chip steps, and a filter with nothing in it says so.
    for (const char* tap : {"Zavevid", "Zavevid of friends", "Mine"}) ASSERT_TRUE(probe->click(tap)) << tap;
    // The filters began as yours, zavevid and passed. Two taps turned the friends' filters off and
    // one moved Mine to active, so the next tap on Mine leaves none chosen.
    EXPECT_TRUE(probe->shows("Mine (active)"));
    ASSERT_TRUE(probe->click("Mine (active)"));
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Choose Mine, Zavevid or Nearby above."); }));
}

TEST_F(PostsPageTest, PullingTheFriendsTabDownOrF5ReadsTheFriendsAgain) {
    open();
    BroadcastPage::openTab().setValue(1);
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (1)"); }));
    // Changes the service only: the page goes on showing one friend until the list is read again.
    friendOfRobin("tess");  // befriended on another device meanwhile
    // Past the friends list's 15 s of freshness, so that the refresh reads the service.
    VirtualTime later(Clock::nowUtc().plusSeconds(16));
    auto* tab = window->window.findChild<PullToRefresh*>();
    ASSERT_TRUE(tab);
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_F5);
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (2)"); }));
}

TEST_F(PostsPageTest, ANewFriendLeavesTheOtherRowsAndTheFocus) {
    open();
    BroadcastPage::openTab().setValue(1);
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (1)"); }));
    // The pointer is kept across the refresh on purpose. Had the rows been built anew, sam's
    // button would be another widget and this one could not still hold the focus.
    QToolButton* menu = nullptr;
    for (QToolButton* button : window->window.findChildren<QToolButton*>())
        if (button->accessibleName() == "Friend menu: " + friends->labelOf(sam)) menu = button;
    ASSERT_TRUE(menu);
    menu->setFocus();
    ASSERT_TRUE(waitUntil([&] { return menu->hasFocus(); }));
    friendOfRobin("tess");
    VirtualTime later(Clock::nowUtc().plusSeconds(16));
    finish(friends->refresh());
    // The new count is awaited first, so that the focus is checked after the list has changed and
    // not before.
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (2)"); }));
    EXPECT_TRUE(menu->hasFocus());
}

TEST_F(PostsPageTest, TheFriendsTabCountsItsFriendsRenamesAndUnfriendsThroughTheMenu) {
    open();
    BroadcastPage::openTab().setValue(1);
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (1)"); }));
    EXPECT_TRUE(probe->shows("Friend menu: " + friends->labelOf(sam)));

    // Rename: the same name sends nothing, a new one goes to the service, a refusal says why.
    const QString menu = "Friend menu: " + friends->labelOf(sam);
    // Goes the whole way through the menu, the dialog and Save. An ASSERT in here leaves only the
    // lambda, so the checks after each call still run.
    const auto rename = [&](const QString& name) {
        ASSERT_TRUE(probe->click(menu));
        ASSERT_TRUE(waitUntil([&] { return probe->find("Rename") != nullptr; }));
        ASSERT_TRUE(probe->click("Rename"));
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Other line edits may exist in the window unseen; only a visible one can be the
            // dialog's field.
            for (QLineEdit* edit : window->window.findChildren<QLineEdit*>())
                if (edit->isVisible()) field = edit;
            return field != nullptr;
        }));
        field->setText(name);
        ASSERT_TRUE(probe->click("Save"));
        settleEventLoop();
    };
    // Counts every such request since the start of the test, as the list is never cleared here: 0
    // after the empty name, 1 after "Sandy B".
    const auto renames = [&] { return service.requestsTo("PUT", QStringLiteral("/api/conversations/%1/settings").arg(sam)).size(); };
    rename("");
    // Gives a request that was wrongly sent the time to arrive; without this wait a count of 0
    // would prove little.
    velto::testing::waitForCalls();
    EXPECT_EQ(renames(), 0) << "no private name before, none now";
    rename("Sandy B");
    ASSERT_TRUE(waitUntil([&] { return renames() == 1; }));
    // Set only after the first rename has arrived, so that the single failure falls on "Sandy C".
    service.injectFault("PUT", QStringLiteral("/api/conversations/%1/settings").arg(sam),
                        ServiceFault::answer(500, Json{{"error", "down"}}).times(1));
    rename("Sandy C");
    EXPECT_TRUE(waitUntil([&] { return !NotificationBar::lastLoggedText().isEmpty(); }));

    // Unfriend, after its question.
    ASSERT_TRUE(probe->click(menu));
    ASSERT_TRUE(waitUntil([&] { return probe->find("Unfriend") != nullptr; }));
    ASSERT_TRUE(probe->click("Unfriend"));
    ASSERT_TRUE(waitUntil([&] { return probe->shows("It ends the friendship for both of you."); }));
    // The menu row and the question's button share the word "Unfriend", so the role is given to
    // press the button.
    ASSERT_TRUE(probe->click("Unfriend", QAccessible::Button));
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Velto One friends (0)"); }));
}
