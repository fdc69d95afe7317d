// The Map tab offscreen over a real chat engine fed by the local test service: the pins of own
// and friends' live locations, the refresh banners, the search with its place search, the
// result list's switches, and the live sheet of the member's own pin.
#include "broadcast/src/map/live_location_sheet.h"
#include "broadcast/src/map/map_pins.h"
#include "broadcast/src/map/zavevid_map_tab.h"
#include "broadcast/src/ui/broadcast_composer.h"
#include "broadcast/src/ui/media_thumb.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "map/src/ui/map_buttons.h"
#include "map/src/ui/velto_map_view.h"
#include "members/src/ui/member_picture.h"
#include "navigator_window.h"
#include "routes/message_store.h"
#include "screen_probe.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_search_field.h"

#include <QDateTime>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// The stamps come from the system clock and not from the virtual clock that open() installs. A
// plusSeconds of 3600 gives an end one hour ahead, so a share made here is still live when the tab
// opens moments later.
QString realTime(qint64 plusSeconds = 0) {
    return QDateTime::currentDateTimeUtc().addSecs(plusSeconds).toString(Qt::ISODateWithMs);
}

class ZavevidMapTabTest : public ChatEngineTest, public testing_support::NavigatorWindow {
protected:
    // The service member belongs to a base class, so its address is known by the time this body
    // runs, and the variables are in place before SetUp() makes the engine. They are set for the
    // whole process, which is why TearDown() takes them away again.
    ZavevidMapTabTest() : NavigatorWindow(QSize(800, 600)) {
        qputenv("VELTO_TILE_URL", (service.baseUrl() + "/tiles").toUtf8());
        qputenv("VELTO_GEOCODER_URL", (service.baseUrl() + "/geocoder").toUtf8());
        qputenv("VELTO_APP_ID", "test.velto.map");
        PlaceSearch::forgetForTests();
    }
    // The wait covers both ends of the socket: the engine reports it open and the service lists it
    // under "background". friendShares() depends on that, since the service can hand a new line
    // over only to a socket it already knows.
    void SetUp() override {
        chat = makeEngine();
        waitForTask(chat->start());
        ASSERT_TRUE(test::waitUntil([&] { return chat->sync().socketOpen() && !service.sockets().open("background").isEmpty(); }));
    }
    // The order matters. The tab was given plain pointers to the engine, the reads and the
    // preferences, so it goes while they still exist. The virtual clock ends next, before the
    // engine is told to stop, and the engine is tested for null because SetUp() may have failed
    // early.
    void TearDown() override {
        closePages();
        delete tab;
        tab = nullptr;
        time.reset();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
        qunsetenv("VELTO_TILE_URL");
        qunsetenv("VELTO_GEOCODER_URL");
        qunsetenv("VELTO_APP_ID");
        PlaceSearch::forgetForTests();
    }

    // A friend's live location that the service hands to the open socket; withheld: held back.
    void friendShares(qint64 from, bool withheld = false) {
        // A withheld share carries the "mutual" field and its end but no coordinates, so there is
        // nothing to draw a pin from. A full share gets a latitude of its own by friend: for
        // friend 9 it is 51.50 + 0.09 = 51.59.
        Json place = withheld ? Json{{"mutual", "shareToSee"}, {"live", true}, {"liveUntil", realTime(3600).toStdString()}}
                              : Json{{"latitude", 51.50 + from / 100.0}, {"longitude", -0.12}, {"accuracy", 20}, {"live", true},
                                     {"liveUntil", realTime(3600).toStdString()}, {"updatedAt", realTime().toStdString()}};
        const Json& stored = messagestore::add(
            service, Json{{"fromUserId", from}, {"toUserId", 7}, {"body", "BWE2E1 u7:"}, {"location", place}});
        // The engine names a received line "r" followed by the service's id, so the message stored
        // as 1 is looked for as "r1". Waiting for that exact line also works when the friend has
        // shared before and the conversation already exists.
        const QString lineId = QStringLiteral("r%1").arg(json::integerOr(stored, "id"));
        ASSERT_TRUE(test::waitUntil([&] {
            const Conversation* conversation = chat->conversation(Conversation::keyFor(from));
            if (!conversation) return false;
            for (const ChatLine& line : conversation->lines())
                if (line.id == lineId) return true;
            return false;
        }));
    }
    // The conversation is asked for before the location is sent to its key. Callers rely on the
    // order of their calls: the friend shared with last holds the newest share.
    void shareWith(qint64 userId) {
        chat->conversationWith(userId);
        ASSERT_TRUE(waitForTask(chat->voiceAndLocations().sendLocation(Conversation::keyFor(userId), 51.4, -0.2, 10.0, QString(), 60)));
        waitForCalls();
        // The next share is stamped at a later millisecond, so "the newest" is never a tie.
        const qint64 sent = QDateTime::currentMSecsSinceEpoch();
        // This spins without running the event loop until the clock has moved by at least 2 ms:
        // with sent at 1000 it ends at 1002.
        while (QDateTime::currentMSecsSinceEpoch() < sent + 2) {
        }
    }

    // The tab on the virtual clock, from now on.
    void open() {
        // The virtual clock starts at the present moment, so shares stamped by the system clock
        // are neither ended nor far ahead. It is installed before the tab is made, because the
        // tab's timers have to run on it for after() to move them. A second open() in one test
        // needs the former tab deleted and the clock reset first.
        time.emplace(Clock::nowUtc());
        FriendsMapSources sources;
        sources.chat = chat.get();
        sources.reads = &reads;
        sources.prefs = &prefs;
        tab = new ZavevidMapTab(sources);
        tab->resize(800, 600);
        tab->show();
        settleEventLoop();
    }
    // The ids keep the order of the map's markers, and the tests compare that order too: the
    // member's own pin is expected after the friends'.
    QStringList pinIds() const {
        QStringList ids;
        for (MapPinMarker* marker : tab->map()->markers()) ids.append(marker->pin().id);
        return ids;
    }
    // Gives null when no marker has the id. Redraws may replace the markers, so callers look one
    // up anew instead of keeping the pointer.
    MapPinMarker* marker(const QString& id) const {
        for (MapPinMarker* each : tab->map()->markers())
            if (each->pin().id == id) return each;
        return nullptr;
    }
    // The friends' live locations asked of the service so far.
    qsizetype locationAsks() const {
        // Counts GET requests of the form /api/messages/<id>/location since the service's log
        // began. The total grows through a test, so callers keep an earlier count and compare
        // against it.
        qsizetype asks = 0;
        for (const LoggedRequest& request : service.requests())
            asks += request.method == "GET" && request.path.startsWith("/api/messages/") && request.path.endsWith("/location");
        return asks;
    }
    // Moves the virtual clock on and lets what it started end.
    void after(std::chrono::milliseconds by) {
        // One pass is not enough. The first settling lets due timers send their requests,
        // waitForCalls() lets those be answered, and the second settling lets the answers reach
        // the tab and its map.
        time->advance(by);
        settleEventLoop();
        waitForCalls();
        settleEventLoop();
    }
    // Setting the text directly makes QLineEdit emit textChanged but not textEdited, and it does
    // not press Enter. Tests that want the place search emit returnPressed themselves.
    void type(const QString& text) {
        tab->findChild<VeltoSearchField*>()->input()->setText(text);
        settleEventLoop();
    }

    std::unique_ptr<VeltoChat> chat;
    // Holds a value only from open() until a test or TearDown() resets it. Outside that span the
    // waits run in real time, as when friendShares() waits for its line.
    std::optional<VirtualTime> time;
    // Made without a parent, so the fixture deletes it. A test that deletes it early sets it to
    // null, which keeps the delete in TearDown() harmless.
    ZavevidMapTab* tab = nullptr;
    // This set and front are read through Reads at the moment the tab asks, so a test can change
    // either one while the tab is open.
    QSet<qint64> hiddenFrom;
    std::optional<bool> front = true;
    // Sam (7) and the friends, each "Friend <id>", 9 with a pin.
    struct Reads final : FriendsMapReads {
        explicit Reads(const ZavevidMapTabTest& test) : test(test) {}
        qint64 me() const override { return 7; }
        QString myName() const override { return QStringLiteral("Sam Carter"); }
        QString label(qint64 userId) const override { return QStringLiteral("Friend %1").arg(userId); }
        std::optional<QString> pin(qint64 userId) const override {
            return userId == 9 ? std::optional<QString>(QStringLiteral("KX42")) : std::nullopt;
        }
        bool hidesFrom(qint64 userId) const override { return test.hiddenFrom.contains(userId); }
        std::optional<bool> inFront() const override { return test.front; }
        const ZavevidMapTabTest& test;
    } reads{*this};
    // The sheet's hooks are static and would outlast a test. This puts the former ones back when
    // the fixture goes, so lambdas that refer to a test's local variables are not left behind for
    // the next test.
    ScopedRestore<LiveLocationSheet::Hooks> sheetHooks{LiveLocationSheet::hooks};
};

}  // namespace

// Chats 5, 6 and 8 are shared with in that order, so 8 holds the newest share and gives the own
// entry its key "u8". The three shares fold into one entry, friend 9 adds a second, and friend
// 10's withheld share counts nowhere, which makes "2 sharing live".
TEST_F(ZavevidMapTabTest, OwnSharesInThreeChatsDrawOnePinAndAWithheldShareNone) {
    for (qint64 friendId : {5, 6, 8}) shareWith(friendId);
    friendShares(9);
    friendShares(10, true);
    open();
    EXPECT_EQ(pinIds(), (QStringList{"live-9", "live-7"}));
    ASSERT_EQ(tab->shownLive().size(), 2u);
    const LiveEntry& own = tab->shownLive().back();
    EXPECT_EQ(own.shares.size(), 3u);
    EXPECT_EQ(own.key, "u8") << "at the newest share";
    EXPECT_EQ(tab->map()->markers().back()->pin().name, "You, live");
    ScreenProbe probe(tab);
    EXPECT_TRUE(probe.shows("2 sharing live"));

    // The search: "me" finds the member's own entry, a PIN its friend, two words both.
    type("me");
    EXPECT_EQ(pinIds(), (QStringList{"live-7"}));
    EXPECT_TRUE(probe.shows("1 sharing live of 2"));
    type("kx42");
    EXPECT_EQ(pinIds(), (QStringList{"live-9"}));
    type("location friend");
    EXPECT_EQ(pinIds(), (QStringList{"live-9", "live-7"})) << "the own entry holds its shares' names";
    // Emptying the field brings both entries back, so the count reads "2 sharing live" again, and
    // that is the text clicked next to open the list.
    type("");

    // A pin switched off in the list stays off through redraws until it is switched on.
    ASSERT_TRUE(probe.click("2 sharing live"));
    settleEventLoop();
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Friend 9", QAccessible::CheckBox) != nullptr; })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Friend 9", QAccessible::CheckBox));
    settleEventLoop();
    EXPECT_EQ(pinIds(), (QStringList{"live-7"}));
    // The first number still counts friend 9, who goes on sharing; the second counts the pins left
    // on the map. Switching a pin off changes what is drawn and not who shares.
    EXPECT_TRUE(probe.shows("2 sharing live · 1 shown"));
    // The second share is a new message with a new line id, yet it belongs to the same friend. The
    // pin stays hidden, so the switch must hold for the friend and not for one message.
    friendShares(9);
    settleEventLoop();
    EXPECT_EQ(pinIds(), (QStringList{"live-7"})) << "a new line of theirs keeps the pin off";
    ASSERT_TRUE(probe.click("Friend 9", QAccessible::CheckBox));
    settleEventLoop();
    EXPECT_EQ(pinIds(), (QStringList{"live-9", "live-7"}));
}

// Runs two tabs one after the other: the first with no sharers at all, the second with one sharer
// from whom the member hides. Both cases end a refresh with no location to show, and the banner
// has to tell them apart.
TEST_F(ZavevidMapTabTest, RefreshSaysNobodySharesOrThatTheMemberAppearsOfflineToTheOnlySharer) {
    open();
    ScreenProbe probe(tab);
    EXPECT_TRUE(probe.shows("Nothing on the map yet. Zavevid who share their location live with you, and posts with a place, show here."));
    waitForTask(tab->refresh());
    EXPECT_TRUE(NotificationBar::showing("Nobody is sharing a live location with you."));
    delete tab;
    tab = nullptr;
    // The first tab's virtual clock has to go before friendShares(), whose wait for the line runs
    // in real time, and before open() installs a new clock.
    time.reset();

    friendShares(9);
    hiddenFrom = {9};
    open();
    // Requests started by opening the tab are let end before they are counted. Otherwise a late
    // one could arrive during the refresh and be taken for a request of the refresh.
    waitForCalls();
    const qsizetype asked = service.requestsTo("GET", "/api/messages/1/location").size();
    waitForTask(tab->refresh());
    EXPECT_TRUE(NotificationBar::showing("You appear offline to Friend 9."));
    EXPECT_EQ(service.requestsTo("GET", "/api/messages/1/location").size(), asked) << "the refresh asks nothing of a friend it hides from";
}

TEST_F(ZavevidMapTabTest, EnterWithNoMatchSearchesPlacesAndMovesToTheOnlyResult) {
    friendShares(9);
    open();
    type("Lisbon");
    EXPECT_TRUE(tab->shownLive().empty());
    ScreenProbe probe(tab);
    EXPECT_TRUE(probe.shows("Nothing matches."));
    QLineEdit* field = tab->findChild<VeltoSearchField*>()->input();
    // The signal is emitted directly, so the test needs no keyboard focus on the field. "Lisbon"
    // matches no sharer, and that is the case in which Enter goes on to the place search.
    emit field->returnPressed();
    ASSERT_TRUE(probe.waitFor([&] { return tab->mark().has_value(); }, 30s));
    EXPECT_EQ(tab->mark()->name, "Lisbon");
    EXPECT_TRUE(pinIds().contains("place-found"));
    // A map point keeps the latitude in x and the longitude in y, so 38.7078 is compared with x.
    // The tolerance of 0.001 degrees leaves room for rounding on the way to the camera.
    EXPECT_NEAR(tab->map()->camera().center.x(), 38.7078, 1e-3);
    EXPECT_EQ(tab->map()->camera().zoom, 14);
    EXPECT_EQ(service.requestsTo("GET", "/geocoder/search").size(), 1);

    // Enter with a match searches nothing.
    type("friend");
    emit field->returnPressed();
    settleEventLoop();
    EXPECT_EQ(service.requestsTo("GET", "/geocoder/search").size(), 1);
    // Clear takes the mark away with the text.
    tab->findChild<VeltoSearchField*>()->clearButton()->click();
    settleEventLoop();
    EXPECT_FALSE(tab->mark());
    EXPECT_FALSE(pinIds().contains("place-found"));
}

TEST_F(ZavevidMapTabTest, TheAddressSheetAndTheFoundPlacesPinOfferANewPostThere) {
    open();
    // The probe looks at the navigator's window and not at the tab, because the sheets and the
    // composer open there while the tab is a window of its own.
    ScreenProbe probe(&window);
    const auto composer = [&] { return window.findChild<BroadcastComposer*>(); };

    // A tap on the map: a new post at the tapped point, with no place name.
    tab->map()->tap(MapPoint(51.5, -0.1));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("New post here", QAccessible::Button) != nullptr; }))
        << probe.describe().toStdString();
    EXPECT_FALSE(probe.find("Remove this mark")) << "only a found place's pin has a mark to remove";
    ASSERT_TRUE(probe.click("New post here", QAccessible::Button));
    // Both conditions are needed: the composer has appeared and the sheet that led to it has gone.
    // Checking only the first could pass with the sheet still lying open beneath.
    ASSERT_TRUE(probe.waitFor([&] { return composer() && !probe.find("New post here"); })) << probe.describe().toStdString();
    EXPECT_EQ(composer()->place(), (BroadcastPlace{.latitude = 51.5, .longitude = -0.1, .place = std::nullopt, .locationKm = 10}));
    // Closing the composer here keeps findChild() from finding this one again when the second half
    // of the test waits for its own.
    closePages();

    // The found place's pin: a post named after the place, or the mark taken away.
    type("Lisbon");
    emit tab->findChild<VeltoSearchField*>()->input()->returnPressed();
    ASSERT_TRUE(probe.waitFor([&] { return tab->mark().has_value(); }, 30s));
    // A copy, so the point can still be compared after the pages have opened and closed, whatever
    // becomes of the tab's mark meanwhile.
    const FoundPlace lisbon = *tab->mark();
    // Looks for the marker at each use, since the map may have drawn its pins again since the last
    // tap. It does nothing when the mark has no pin, and the wait that follows then fails.
    const auto tapMark = [&] {
        for (MapPinMarker* marker : tab->map()->markers())
            if (marker->pin().id == "place-found") marker->click();
    };
    tapMark();
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("New post here", QAccessible::Button) != nullptr; }))
        << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("New post here", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return composer() != nullptr; }));
    EXPECT_EQ(composer()->place(), (BroadcastPlace{.latitude = lisbon.point.x(), .longitude = lisbon.point.y(),
                                                   .place = QStringLiteral("Lisbon"), .locationKm = 10}));
    closePages();
    EXPECT_TRUE(tab->mark()) << "a post keeps the mark";

    tapMark();
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Remove this mark", QAccessible::Button) != nullptr; }));
    ASSERT_TRUE(probe.click("Remove this mark", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return !tab->mark() && !probe.find("Remove this mark"); }));
    settleEventLoop();
    EXPECT_FALSE(pinIds().contains("place-found"));
}

TEST_F(ZavevidMapTabTest, TheOwnPinsSheetListsTheSharesAndAddsPeople) {
    // Empty until the hook runs, so a hook that was never called can be told from one called with
    // an empty set of people.
    std::optional<QSet<qint64>> asked;
    LiveLocationSheet::hooks.share = [&](QWidget*, QSet<qint64> already) -> QCoro::Task<bool> {
        asked = already;
        co_return true;
    };
    // Replaced so that no real stop could run from this test. The test checks that the stop button
    // is there but does not press it.
    LiveLocationSheet::hooks.stopSharing = [](QWidget*, qint64) -> QCoro::Task<bool> { co_return false; };
    shareWith(5);
    shareWith(6);
    open();
    window.show();
    ASSERT_EQ(tab->shownLive().size(), 1u);
    // The sheet's task is started and not waited for, because the test has to read and press the
    // sheet while it is open. The two shares with 5 and 6 form the one entry handed over.
    startTask("sheet", openLiveSheet(nav, tab->shownLive().front(), "You", MapNames{7, "Sam Carter", &reads}));
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Sharing live with 2 people"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Your live location"));
    EXPECT_FALSE(probe.find("Chat", QAccessible::Button)) << "no open-chat hook";
    EXPECT_TRUE(probe.find("Stop sharing with Friend 6"));
    ASSERT_TRUE(probe.click("Add people"));
    ASSERT_TRUE(probe.waitFor([&] { return asked.has_value(); }));
    EXPECT_EQ(*asked, (QSet<qint64>{5, 6}));
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("Sharing live with 2 people"); })) << "a true answer closes the sheet";
}

TEST_F(ZavevidMapTabTest, AFocusedPointIsShownAtStreetZoomAfterAMoment) {
    // The flag is static. Restoring it at the end keeps a failed assertion half way from leaving
    // it set for later tests.
    ScopedRestore<bool> marking{ZavevidMapTab::markFocus};
    open();
    const MapCamera start = tab->map()->camera();
    const QPointF paris(48.8566, 2.3522);
    ZavevidMapTab::focus().setValue(paris);
    // Tests the delay from both sides: 1 ms before its end the camera has not moved, and with that
    // last millisecond it has. The point is then taken out of the shared value, so the same focus
    // is not applied twice.
    after(ZavevidMapTab::focusAfter - 1ms);
    EXPECT_EQ(tab->map()->camera(), start);
    after(1ms);
    EXPECT_EQ(tab->map()->camera(), (MapCamera{MapPoint(paris), 16, 0}));
    EXPECT_FALSE(ZavevidMapTab::focus().value()) << "taken";
    EXPECT_FALSE(tab->mark()) << "no mark without the flag";

    // With the flag the point is marked as a shared location.
    const QPointF rome(41.9028, 12.4964);
    ZavevidMapTab::markFocus = true;
    ZavevidMapTab::focus().setValue(rome);
    after(ZavevidMapTab::focusAfter);
    EXPECT_EQ(tab->map()->camera().center, MapPoint(rome));
    ASSERT_TRUE(tab->mark());
    EXPECT_EQ(tab->mark()->name, "Shared location");
    EXPECT_TRUE(pinIds().contains("place-found"));
    EXPECT_FALSE(ZavevidMapTab::markFocus) << "the flag goes with the point it marked";

    // A focus taken back before the moment has passed moves nothing.
    ZavevidMapTab::focus().setValue(QPointF(40.4168, -3.7038));
    // The 200 ms lie within the delay. The full delay that follows carries the clock past the
    // moment the first point was due, so a timer still running for it would move the camera away
    // from Rome.
    after(200ms);
    ZavevidMapTab::focus().setValue(std::nullopt);
    after(ZavevidMapTab::focusAfter);
    EXPECT_EQ(tab->map()->camera().center, MapPoint(rome));
}

// Counted from the first ask at 0 s, turns fall due at 20, 40 and 60 s. The front is lost at 20 s,
// so the turn at 40 s asks nothing. It returns at 45 s, the key is noted again by 50 s, and the
// last step to 65 s passes the turn at 60 s, giving two asks more than the first.
TEST_F(ZavevidMapTabTest, InSightTheFriendsLocationsAreAskedEveryTwentySeconds) {
    friendShares(9);
    open();
    // Moving the clock by nothing still lets the requests of the opening end, so the first count
    // is complete.
    after(0ms);
    const qsizetype first = locationAsks();
    EXPECT_EQ(first, 1) << "asked once as the tab first shows";
    EXPECT_EQ(chat->liveLocations().shownKeys().value(), QSet<QString>{"u9"});

    // The 5 s turns only note what is in sight; the 20 s turn asks again.
    after(ZavevidMapTab::freshEvery - 1ms);
    EXPECT_EQ(locationAsks(), first);
    after(1ms);
    EXPECT_EQ(locationAsks(), first + 1);

    // Out of the front the turns ask nothing, and the next 5 s turn takes the key away.
    front = false;
    after(ZavevidMapTab::sightEvery);
    EXPECT_TRUE(chat->liveLocations().shownKeys().value().isEmpty());
    after(ZavevidMapTab::freshEvery);
    EXPECT_EQ(locationAsks(), first + 1);
    front = true;
    after(ZavevidMapTab::sightEvery);
    EXPECT_EQ(chat->liveLocations().shownKeys().value(), QSet<QString>{"u9"});
    after(ZavevidMapTab::freshEvery - ZavevidMapTab::sightEvery);
    EXPECT_EQ(locationAsks(), first + 2);
}

TEST_F(ZavevidMapTabTest, TheLabelSwitchesSizeTheLivePinAndAreKept) {
    friendShares(9);
    open();
    // An empty size stands for a missing pin, so the comparison fails with a readable value
    // instead of reading through null.
    const auto livePinSize = [&] {
        MapPinMarker* live = marker("live-9");
        return live ? live->markerSize() : QSize();
    };
    // The overlay is built again at each redraw, so each switch is looked for afresh.
    const auto toggle = [&](const QString& name) -> ToggleSwitch* {
        for (ToggleSwitch* each : tab->findChildren<ToggleSwitch*>())
            if (each->accessibleName() == name && each->isVisible()) return each;
        return nullptr;
    };
    EXPECT_EQ(livePinSize(), QSize(96, 92));
    ASSERT_TRUE(toggle("Speed"));
    QTest::mouseClick(toggle("Speed"), Qt::LeftButton);
    settleEventLoop();
    // The speed label is off and the age label still on, so the pin keeps its 96 by 92 box. With
    // both off it shrinks to 52 by 52.
    EXPECT_EQ(livePinSize(), QSize(96, 92)) << "the age label alone keeps the room for labels";
    ASSERT_TRUE(toggle("Last update"));
    QTest::mouseClick(toggle("Last update"), Qt::LeftButton);
    settleEventLoop();
    EXPECT_EQ(livePinSize(), QSize(52, 52));
    EXPECT_EQ(prefs.getBool(ZavevidMapTab::showSpeedKey), false);
    EXPECT_EQ(prefs.getBool(ZavevidMapTab::showStaleKey), false);

    // A new tab reads them back.
    delete tab;
    tab = nullptr;
    time.reset();
    // Changed while no tab exists, so the new tab can know it only from the preferences. With
    // speed off and last update on, the size has to be 96 by 92 again, and the two switches have
    // to differ.
    prefs.setBool(ZavevidMapTab::showStaleKey, true);
    open();
    EXPECT_EQ(livePinSize(), QSize(96, 92));
    ASSERT_TRUE(toggle("Speed"));
    EXPECT_FALSE(toggle("Speed")->isOn());
    EXPECT_TRUE(toggle("Last update")->isOn());
}

TEST(FriendsMapPosts, EachPlacedPostOnceAndNoEndedOne) {
    const auto post = [](qint64 id, bool placed = true, bool ended = false) {
        Broadcast made;
        made.id = id;
        made.ended = ended;
        if (placed) made.place = BroadcastPlace{51.5, -0.12, std::nullopt, 10};
        return made;
    };
    const struct {
        const char* what;
        QList<Broadcast> feed;
        QList<Broadcast> saved;
        QList<qint64> pinned;
    } cases[] = {
        {"in the feed and saved", {post(1)}, {post(1)}, {1}},
        {"the feed's first, then the saved", {post(2), post(1)}, {post(3), post(2)}, {2, 1, 3}},
        {"ended", {post(4, true, true)}, {post(4, true, true)}, {}},
        {"without a place", {post(5, false)}, {}, {}},
    };
    for (const auto& c : cases) {
        QList<qint64> ids;
        for (const Broadcast& placed : friendsmap::placedPosts(c.feed, c.saved)) ids.append(placed.id);
        EXPECT_EQ(ids, c.pinned) << c.what;
    }
}

TEST(PostPin, ShowsTheFirstItemOrTheWordsUnderTheAuthorsPictureWithItsBadge) {
    QWidget host;
    Theme::provide(&host, AppTheme::light());
    Broadcast post;
    post.id = 31;
    post.userId = 9;
    post.title = "Lake at noon";
    post.place = BroadcastPlace{51.5, -0.12, QStringLiteral("Hampstead"), 10};
    ViewableMedia picture;
    // These bytes are no picture. The test counts the thumb widgets and does not look at what they
    // draw, so nothing has to be decoded.
    picture.bytes = QByteArray("not decoded here");

    const MapPin withMedia = postPin(post, "Mia", true, &host, {picture});
    EXPECT_EQ(withMedia.id, "broadcast-31");
    EXPECT_EQ(withMedia.name, "Mia · Lake at noon · Hampstead");
    EXPECT_DOUBLE_EQ(withMedia.size, 84);
    // Calling child builds the face under the given host, which carries the theme. Each pin is
    // asked for its own face before it is searched.
    QWidget* face = withMedia.child(&host);
    EXPECT_EQ(face->findChildren<MediaThumb*>().size(), 1);
    EXPECT_EQ(face->findChildren<MemberPicture*>().size(), 1);
    EXPECT_TRUE(face->findChild<QWidget*>("unseenBadge"));

    // Without media the title takes the thumb's place, and false instead of true turns the unseen
    // badge into the seen one.
    const MapPin words = postPin(post, "Mia", false, &host);
    face = words.child(&host);
    EXPECT_TRUE(face->findChildren<MediaThumb*>().isEmpty());
    bool titled = false;
    for (QLabel* label : face->findChildren<QLabel*>()) titled |= label->text() == "Lake at noon";
    EXPECT_TRUE(titled);
    EXPECT_EQ(face->findChildren<MemberPicture*>().size(), 1);
    EXPECT_TRUE(face->findChild<QWidget*>("seenBadge"));
    // Nothing of the face is cut off by the pin's box.
    for (const MapPin& pin : {withMedia, words}) {
        QWidget* drawn = pin.child(&host);
        // A pin without a width or height of its own is a square of its size, so for the pin with
        // media a missing value falls back to 84.
        EXPECT_LE(drawn->width(), int(pin.width.value_or(pin.size)));
        EXPECT_LE(drawn->height(), int(pin.height.value_or(pin.size)));
    }
}
