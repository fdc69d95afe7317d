// Who can see the member's location, against the test service: the row's words, a friend who
// asks being answered from the page, which then lists them as sharing both ways, and the row of
// a friend's page going from asking to sharing to stopped.
#include "account/src/services/appear_offline.h"
#include "account/src/services/mutual_locations.h"
#include "friends_fixture.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/controls/velto_folds.h"
#include "zavevid/src/ui/location_card.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/ui/location_shares_page.h"
#include "zavevid/src/velto_circles.h"

namespace velto {
namespace {

using testing_support::finish;

// Checks the words of the row and of the card, then runs the shares page, the card and a friend's
// tile against the in-process service. A location is shared once both have said yes: a PUT from
// one side shows as asking or asked, and the second makes it sharing. Sam's side is played by PUTs
// with his token, which Robin's MutualLocations learns of when it next loads. Several tests keep a
// pointer to a widget across such a load, to prove that it was updated and not rebuilt.
TEST(LocationWhoRow, SaysWhoSharesBothWaysAndHowManyAsk) {
    const std::vector<std::tuple<int, int, QString>> cases = {
        {0, 0, "Nobody"}, {0, 2, "Nobody · 2 asking you"}, {1, 0, "1 friend, both ways"}, {3, 1, "3 friends, both ways · 1 asking you"}};
    // Nobody asking leaves out the second part. With {0, 2} both parts stand: "Nobody · 2 asking
    // you".
    for (const auto& [both, asking, words] : cases) EXPECT_EQ(LocationWhoRow::subtitleFor(both, asking), words);
}

TEST(LocationCard, SumsUpWhereTheTwoStand) {
    struct Case {
        bool sharing, theyAsked, asked;
        const char* summary;
    };
    // The flags may be true together, and the order decides: sharing wins over both requests, and
    // their request wins over the own one, so {false, true, true} gives "They asked".
    for (const Case& test : {Case{true, true, true, "Sharing"}, Case{false, true, true, "They asked"},
                             Case{false, false, true, "Asked"}, Case{false, false, false, "Not sharing"}})
        EXPECT_EQ(LocationCard::summaryFor(test.sharing, test.theyAsked, test.asked), test.summary);
}

class LocationSharesPageTest : public testing_support::FriendsTest {
protected:
    void SetUp() override {
        FriendsTest::SetUp();
        appearOffline = std::make_unique<AppearOffline>(*account, prefs);
        // MutualLocations takes appearOffline by reference, so that one is built first and
        // destroyed after it.
        locations = std::make_unique<MutualLocations>(*account, *appearOffline, newClient());
        circles = std::make_unique<VeltoCircles>(*account, prefs, newClient());
        nav.resize(480, 800);
        nav.show();
        nav.open(PageRoute::of([] { return new QWidget; }));
    }
    void TearDown() override {
        // The pages refer to the locations and circles, so they are closed and deferred work is
        // run before either is destroyed.
        nav.popUntilFirst();
        Deferred::drain();
        circles.reset();
        locations.reset();
        appearOffline.reset();
        FriendsTest::TearDown();
    }

    VirtualTime time;
    Navigator nav;
    ScreenProbe probe{&nav};
    std::unique_ptr<AppearOffline> appearOffline;
    std::unique_ptr<MutualLocations> locations;
    std::unique_ptr<VeltoCircles> circles;
};

TEST_F(LocationSharesPageTest, AFriendWhoAsksIsAnsweredFromThePageAndThenSharesBothWays) {
    becomeFriends();
    ApiClient::SendOptions allowEmpty;
    allowEmpty.allowEmpty = true;
    // The path names who is asked and the token tells who asks: here Sam asks Robin. It is sent
    // before the page opens, so the page's first read can find it.
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(robinId), Json::object(), samToken,
                               allowEmpty));
    const auto nameOf = [](qint64) -> QCoro::Task<QString> { co_return QStringLiteral("Sam"); };
    nav.open(PageRoute::of([&] { return new LocationSharesPage(*locations, *circles, nameOf); }));
    // The name comes from its own coroutine, apart from the shares, so the test waits for both.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Asking to share with you") && probe.shows("Sam"); }))
        << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Nobody"));  // nobody both ways yet

    // Sam's yes is already there, so this click adds the second one and the two share at once.
    probe.click("Share both ways", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Sharing with Sam, both ways"); }));
    // The message and the redrawn row are awaited separately, as one may appear before the other.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Stop sharing"); }));
    EXPECT_FALSE(probe.shows("Asking to share with you"));
    EXPECT_TRUE(locations->sharing().contains(samId));
}

TEST_F(LocationSharesPageTest, AFocusedButtonStaysWhileTheMemberAsksSomeoneElse) {
    becomeFriends();
    // Kim is just an id that the test derives from Sam's; nobody is signed up for it here, and
    // nameOf supplies the name.
    const qint64 kimId = samId + 100;
    // The token decides who asks, so one helper can play both Sam and Robin's other device.
    const auto ask = [&](qint64 asked, const QString& token) {
        ApiClient::SendOptions allowEmpty;
        allowEmpty.allowEmpty = true;
        finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(asked), Json::object(), token, allowEmpty));
    };
    ask(robinId, samToken);
    const auto nameOf = [samId = samId](qint64 userId) -> QCoro::Task<QString> {
        co_return userId == samId ? QStringLiteral("Sam") : QStringLiteral("Kim");
    };
    nav.open(PageRoute::of([&] { return new LocationSharesPage(*locations, *circles, nameOf); }));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Share both ways", QAccessible::Button); }));
    probe.click("Share both ways", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Stop sharing", QAccessible::Button); }));
    // Taken after the row has changed from asking to sharing; this is the button that must survive
    // the next read.
    QPointer<QWidget> stop = probe.widget("Stop sharing", QAccessible::Button);
    stop->setFocus();

    // Robin asks Kim on another device: the next read brings a row for Kim.
    ask(kimId, account->account()->deviceToken);
    finish(locations->load());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Kim") && probe.shows("Waiting for them to say yes"); }));
    // The new row must be put in beside Sam's: rebuilding the list would give another button and
    // drop the focus.
    EXPECT_EQ(probe.widget("Stop sharing", QAccessible::Button), stop.data());
    EXPECT_TRUE(stop->hasFocus());
}

TEST_F(LocationSharesPageTest, RefreshAndF5ReadTheSharesAgain) {
    becomeFriends();
    const auto nameOf = [](qint64) -> QCoro::Task<QString> { co_return QStringLiteral("Sam"); };
    const auto reads = [&] { return callsTo("GET", "/api/location/mutual"); };
    nav.open(PageRoute::of([&] { return new LocationSharesPage(*locations, *circles, nameOf); }));
    // Exactly one read after opening is the base for the exact counts of 2 and 3 below.
    ASSERT_TRUE(probe.waitFor([&] { return locations->loaded() && reads() == 1; }));
    EXPECT_FALSE(probe.shows("Asking to share with you"));

    // Sam asks on his device while the page is open.
    ApiClient::SendOptions allowEmpty;
    allowEmpty.allowEmpty = true;
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(robinId), Json::object(), samToken,
                               allowEmpty));
    ASSERT_TRUE(probe.click("Refresh", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Asking to share with you"); }));
    // The click causes one further read and no more.
    EXPECT_EQ(reads(), 2);
    // A key press goes to the focused widget, so the page takes the focus back from the button
    // before F5.
    nav.findChild<LocationSharesPage*>()->setFocus();
    probe.press(Qt::Key_F5);
    ASSERT_TRUE(probe.waitFor([&] { return reads() == 3; }));
}

TEST_F(LocationSharesPageTest, TheLocationCardFollowsTheSharesAndKeepsItsTile) {
    becomeFriends();
    VeltoFolds folds(prefs);
    // Set before the card is built, so that its tile is there to be clicked and can be visible at
    // the end.
    folds.set(LocationCard::kFoldKey, true);
    LocationCard* card = nullptr;
    nav.open(PageRoute::of([&] { return card = new LocationCard(folds, *locations, samId, QStringLiteral("Sam")); }));
    finish(locations->load());
    ASSERT_TRUE(probe.waitFor([&] { return card && locations->loaded(); }));
    EXPECT_EQ(card->summary(), "Not sharing");
    // The QPointer would turn null if a redraw deleted the tile, so the later checks notice a
    // replacement.
    QPointer<LocationShareTile> tile = card->tile();
    probe.click("Ask", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return card->summary() == "Asked"; }));
    EXPECT_EQ(card->tile(), tile.data()) << "the tile lives on across the redraw";
    EXPECT_TRUE(probe.shows("Asked. Waiting for Sam to say yes."));

    ApiClient::SendOptions allowEmpty;
    allowEmpty.allowEmpty = true;
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(robinId), Json::object(), samToken,
                               allowEmpty));
    // Sam's answer has reached the service alone; this read brings it to the card.
    finish(locations->load());
    ASSERT_TRUE(probe.waitFor([&] { return card->summary() == "Sharing"; }));
    // The pointer is tested first, so a deleted tile fails the check without being used.
    EXPECT_TRUE(tile && tile->isVisible());
}

TEST_F(LocationSharesPageTest, TheTileOnAFriendsPageAsksThenSharesThenStops) {
    // The hooks are static, so the one set further down is undone when the test ends and does not
    // reach other tests.
    ScopedRestore locationShareTileHooks(LocationShareTile::hooks);
    becomeFriends();
    LocationShareTile* tile = nullptr;
    nav.open(PageRoute::of([&] { return tile = new LocationShareTile(*locations, samId, QStringLiteral("Sam")); }));
    ASSERT_TRUE(probe.waitFor([&] { return tile && locations->loaded(); }));
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Ask Sam to share locations: you would each see the other's."));
    // The map needs both a share and a filled hook, and here there is neither yet.
    EXPECT_FALSE(probe.shows("View map"));

    probe.click("Ask", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Asked Sam"); })) << probe.describe().toStdString();
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Asked. Waiting for Sam to say yes."));
    // The one action button follows the state: "Ask" becomes "Cancel" while waiting and "Stop"
    // once both share.
    EXPECT_EQ(tile->actionLabel(), QStringLiteral("Cancel"));

    // Sam says yes on his device: both ways now, with the map offered once its slot is filled.
    ApiClient::SendOptions allowEmpty;
    allowEmpty.allowEmpty = true;
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(robinId), Json::object(), samToken,
                               allowEmpty));
    // An empty function will do, since what counts is that the hook is set. It is set before the
    // load, so the redraw that follows already finds it.
    LocationShareTile::hooks.openLocation = [](QWidget*, qint64) {};
    finish(locations->load());
    ASSERT_TRUE(probe.waitFor([&] { return tile->actionLabel() == QStringLiteral("Stop"); }));
    EXPECT_TRUE(probe.shows("View map"));
}

TEST_F(LocationSharesPageTest, TheTilesFocusedButtonStaysWhileTheMemberAsksSomeoneElse) {
    ScopedRestore locationShareTileHooks(LocationShareTile::hooks);
    // Filled before the tile exists, so the map button can come as soon as the two share.
    LocationShareTile::hooks.openLocation = [](QWidget*, qint64) {};
    becomeFriends();
    ApiClient::SendOptions allowEmpty;
    allowEmpty.allowEmpty = true;
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(robinId), Json::object(), samToken,
                               allowEmpty));
    // Loaded before the tile is built, so that Sam's request is already known when it first shows.
    finish(locations->load());
    LocationShareTile* tile = nullptr;
    nav.open(PageRoute::of([&] { return tile = new LocationShareTile(*locations, samId, QStringLiteral("Sam")); }));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Share both ways", QAccessible::Button); }));
    probe.click("Share both ways", QAccessible::Button);
    // The tile's label and the button on screen are both awaited, so the pointers below are taken
    // from the finished sharing state.
    ASSERT_TRUE(probe.waitFor([&] { return tile->actionLabel() == QStringLiteral("Stop") && probe.find("View map", QAccessible::Button); }));
    QPointer<QWidget> map = probe.widget("View map", QAccessible::Button);
    QPointer<QWidget> stop = probe.widget("Stop", QAccessible::Button);
    map->setFocus();

    // Robin asks Kim on another device; Sam's tile reads the same afterwards.
    const qint64 kimId = samId + 100;
    // Sent with Robin's token past the locations object, so that the change arrives through a load
    // and not through a click.
    finish(account->api().send("PUT", QStringLiteral("/api/location/mutual/%1").arg(kimId), Json::object(),
                               account->account()->deviceToken, allowEmpty));
    finish(locations->load());
    // Proves that the read did bring a change; without it the buttons could be the same just
    // because nothing had happened yet.
    ASSERT_TRUE(probe.waitFor([&] { return locations->asked().contains(kimId); }));
    // Runs redraws that were put off, so a rebuild would have taken place before the comparison.
    Deferred::drain();
    EXPECT_EQ(probe.widget("View map", QAccessible::Button), map.data());
    EXPECT_EQ(probe.widget("Stop", QAccessible::Button), stop.data());
    // If both the lookup and the kept pointer were null, the comparison above would still hold, so
    // the button's existence is checked on its own before its focus.
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->hasFocus());
}

}  // namespace
}  // namespace velto
