// The map view offscreen against the test service's tiles: where the camera starts, which tiles
// it asks for and with which "User-Agent", the zoom buttons' limits, when it re-fits, the
// accuracy circles' threshold, what a tap does, and "Where I am".
#include "map/src/map_tiles.h"
#include "map/src/tile_cache.h"
#include "map/src/ui/map_buttons.h"
#include "map/src/ui/place_address.h"
#include "map/src/ui/velto_map_view.h"
#include "map_screen.h"
#include "screen_probe.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "wait_on_events.h"

#include <QApplication>
#include <QSet>
#include <QTest>

namespace velto {
namespace {

using map_test::LaggingGeolocation;
using map_test::MapScreen;

// The id doubles as the name, so a test can find the marker by the same short word. With fit false
// the pin neither frames the camera nor enters the fit key.
MapPin pinAt(const QString& id, double latitude, double longitude, bool fit = true) {
    MapPin pin;
    pin.id = id;
    pin.latitude = latitude;
    pin.longitude = longitude;
    pin.fit = fit;
    pin.name = id;
    return pin;
}

class MapViewTest : public MapScreen {
protected:
    // The wait is an EXPECT because gtest's ASSERT macros need a function that returns void. A
    // view that is not drawn within five seconds is therefore reported, but the test runs on with
    // it.
    VeltoMapView* showMap(MapViewSettings settings) {
        VeltoMapView* view = push<VeltoMapView>([&] { return new VeltoMapView(settings, nullptr, &tiles); });
        // The first frame: camera moves count from here.
        EXPECT_TRUE(testing_support::waitOnEvents([&] { return view->controller().isDrawn(); }, std::chrono::seconds(5)));
        return view;
    }
    // Camera moves of the page after the first frame (the re-fit waits for the next one).
    void settle() {
        // Deferred work runs first and the events it may have posted are handled after it; the
        // other way round they would still be queued when the test looks at the camera.
        Deferred::drain();
        QCoreApplication::processEvents();
    }
    // Fresh for each test and handed to the view by pointer, so size() and requestsMade() count
    // only what this test's views asked for.
    TileCache tiles;
};

TEST_F(MapViewTest, TheCameraStartsOnThePinsOrOnTheWorld) {
    {
        VeltoMapView* view = showMap({});
        // A MapPoint takes the latitude first: with no pins and no centre the camera stands at 20
        // north on the zero meridian, at zoom 2 and not rotated.
        EXPECT_EQ(view->camera(), (MapCamera{MapPoint(20, 0), 2, 0}));
        EXPECT_EQ(view->lastFitKey(), "");
        nav->pop();
    }
    {
        MapViewSettings one;
        // "far" does not fit, which leaves one fitted pin. The camera then goes straight to that
        // pin at the given zoom; had "far" counted, the centre would lie somewhere between the
        // two.
        one.pins = {pinAt("ann", 51.5, -0.12), pinAt("far", -30, 100, false)};
        one.zoom = 13;
        VeltoMapView* view = showMap(one);
        EXPECT_EQ(view->camera(), (MapCamera{MapPoint(51.5, -0.12), 13, 0}));
        EXPECT_EQ(view->lastFitKey(), "ann");
        nav->pop();
    }
    {
        MapViewSettings several;
        // Handed in as ben, ann, cat, while the fit key below reads "ann,ben,cat": the key is
        // sorted and does not follow the order of the pins.
        several.pins = {pinAt("ben", 51.5, -0.12), pinAt("ann", 51.38, -2.36), pinAt("cat", 52.2, 0.12)};
        VeltoMapView* view = showMap(several);
        EXPECT_LE(view->camera().zoom, 16);
        EXPECT_GT(view->camera().zoom, 5);
        EXPECT_EQ(view->lastFitKey(), "ann,ben,cat");
        for (const MapPin& pin : several.pins) {
            // Looks at where each pin lands on the screen and not at an exact camera, so the check
            // holds for whatever size the view has: every pin must keep 55 px from all four edges.
            const QPointF at = view->screenOf(MapPoint(pin.latitude, pin.longitude));
            EXPECT_GE(at.x(), 55) << pin.id.toStdString();
            EXPECT_LE(at.x(), view->width() - 55) << pin.id.toStdString();
            EXPECT_GE(at.y(), 55) << pin.id.toStdString();
            EXPECT_LE(at.y(), view->height() - 55) << pin.id.toStdString();
        }
        // The pins are real controls, reachable by their names.
        ScreenProbe probe(&window);
        EXPECT_NE(probe.widget("cat", QAccessible::Button), nullptr);
    }
}

TEST_F(MapViewTest, AskForTheTilesOfTheCameraWithTheUserAgent) {
    MapViewSettings world;
    world.center = MapPoint(0, 0);
    world.zoom = 2;
    // Sized before the view is pushed, so the first frame already asks for the tiles of this size.
    window.resize(512, 512);
    showMap(world);
    // Level 2 is 1024 px wide: a 512 px square about its middle reaches every one of its tiles.
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return tiles.size() == 16; }, std::chrono::seconds(10)));
    // A set drops repeats, so it proves which tiles were asked for but not how often. The count of
    // requests at the end covers that: 16 requests for 16 paths means that none was asked for
    // twice.
    QSet<QString> paths;
    for (const LoggedRequest& request : tileRequests()) {
        paths.insert(request.path);
        // Wrapped in a ServiceRequest only to use its header() look-up on the logged headers.
        ServiceRequest asRequest;
        asRequest.headers = request.headers;
        EXPECT_EQ(asRequest.header("User-Agent"), "VeltoMapView/1.0 (test.velto.map)");
    }
    // Level 2 has four tiles a side, so x and y each run from 0 to 3, from /tiles/2/0/0.png to
    // /tiles/2/3/3.png.
    QSet<QString> expected;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) expected.insert(QStringLiteral("/tiles/2/%1/%2.png").arg(x).arg(y));
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(tiles.requestsMade(), 16);
}

TEST_F(MapViewTest, AFailedTileIsAskedAgainOnlyWhenItComesBackOnScreen) {
    // Only the first tile request gets the 503. The fault has to be in place before showMap,
    // because the view asks for its tiles with the first frame.
    service.injectFault("GET", "/tiles/:z/:x/:y", ServiceFault::answer(503).times(1));
    MapViewSettings deep;
    deep.center = MapPoint(51.5, -0.12);
    deep.zoom = 17;
    window.resize(200, 200);
    VeltoMapView* view = showMap(deep);
    // Counted with the camera and size the view really has, so the test does not depend on how
    // much of the window the map fills.
    const int onScreen = int(map_tiles::visible(view->camera(), view->size()).size());
    // One fewer than on screen, as one tile failed. That nothing is in flight tells a failed tile
    // from one that is still loading.
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return tiles.size() == onScreen - 1 && tiles.inFlight() == 0; },
                                              std::chrono::seconds(10)));
    // Painting again while the failed tile is still on screen must not ask for it again, or each
    // repaint would send one more request to a failing service.
    view->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(tiles.requestsMade(), onScreen);
    // Away and back: the blank square is asked for again.
    view->controller().moveTo(MapPoint(-33.9, 18.4), 17);
    // Lets the view handle the far place before it returns. Without this the two moves could be
    // painted as one, and the failed tile would never have left the screen.
    QCoreApplication::processEvents();
    view->controller().moveTo(MapPoint(51.5, -0.12), 17);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return tiles.size() >= onScreen; }, std::chrono::seconds(10)));
}

TEST_F(MapViewTest, ZoomButtonsStayWithinTheLevels) {
    VirtualTime time;
    MapViewSettings deep;
    deep.center = MapPoint(51.5, -0.12);
    // Already the top level, so the first "Zoom in" must leave the camera at 19.
    deep.zoom = 19;
    VeltoMapView* view = showMap(deep);
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("Zoom in", QAccessible::Button));
    EXPECT_EQ(view->camera().zoom, 19);
    // A zoom between two levels: a whole step down from 2.5 would be 1.5, but the camera stops at
    // 2. The next step up then gives 3.
    ASSERT_TRUE(view->controller().moveTo(MapPoint(51.5, -0.12), 2.5));
    ASSERT_TRUE(probe.click("Zoom out", QAccessible::Button));
    EXPECT_EQ(view->camera().zoom, 2);
    ASSERT_TRUE(probe.click("Zoom in", QAccessible::Button));
    EXPECT_EQ(view->camera().zoom, 3);
    // The buttons zoom about the middle of the map, so the centre has not moved after all three
    // presses.
    EXPECT_EQ(view->camera().center, MapPoint(51.5, -0.12));
}

TEST_F(MapViewTest, ReFitsOnlyWhenTheSortedFitKeyChanges) {
    MapViewSettings settings;
    settings.pins = {pinAt("ann", 51.38, -2.36), pinAt("ben", 51.5, -0.12)};
    VeltoMapView* view = showMap(settings);
    const MapPoint away(10, 10);
    // Puts the camera where no fit of these pins would put it, so a camera still at this point
    // proves that no re-fit took place.
    const auto moveAway = [&] { ASSERT_TRUE(view->controller().moveTo(away, 5)); };

    moveAway();
    // The order is swapped and the new pin does not fit, so the key is still "ann,ben" and the
    // camera must stay.
    settings.pins = {pinAt("ben", 51.5, -0.12), pinAt("ann", 51.38, -2.36), pinAt("far", 0, 0, false)};
    view->rebuild(settings);
    settle();
    EXPECT_EQ(view->camera().center, away) << "the same fitted pins in another order";

    settings.pins.push_back(pinAt("cat", 52.2, 0.12));
    view->rebuild(settings);
    settle();
    EXPECT_NE(view->camera().center, away) << "a fitted pin was added";
    EXPECT_EQ(view->lastFitKey(), "ann,ben,cat");

    moveAway();
    // Dropping two fitted pins would change the key from "ann,ben,cat" to "ann"; with refit off
    // the camera stays all the same.
    settings.pins = {pinAt("ann", 51.38, -2.36)};
    settings.refit = false;
    view->rebuild(settings);
    settle();
    EXPECT_EQ(view->camera().center, away) << "refit off";

    settings.refit = true;
    // A pin not used before: its key differs from both "ann,ben,cat" and "ann", so this step does
    // not depend on whether a key was noted while refit was off.
    settings.pins = {pinAt("dan", 40, 3)};
    settings.zoom = 12;
    view->rebuild(settings);
    settle();
    EXPECT_EQ(view->camera(), (MapCamera{MapPoint(40, 3), 12, 0})) << "one fitted pin: moved to it at the zoom";
}

TEST_F(MapViewTest, ACircleIsDrawnFromFifteenMetres) {
    MapViewSettings settings;
    settings.pins = {pinAt("near", 51.5, -0.12), pinAt("wide", 51.51, -0.12), pinAt("bare", 51.52, -0.12)};
    settings.pins[0].accuracy = 14.9;
    settings.pins[1].accuracy = 15;
    VeltoMapView* view = showMap(settings);
    // The limit is inclusive: 14.9 draws nothing and 15 draws a circle. The pin "bare" was given
    // no accuracy and has no circle either.
    EXPECT_EQ(view->circles(), (std::vector<std::pair<QString, double>>{{"wide", 15}}));
}

TEST_F(MapViewTest, ATapOpensTheAddressSheetOrThePagesOwnAction) {
    VirtualTime time;
    MapViewSettings settings;
    settings.center = MapPoint(51.38, -2.36);
    settings.zoom = 15;
    settings.tapActions = [](QWidget* sheet, MapPoint) -> std::vector<QWidget*> { return {new QLabel("Share this spot", sheet)}; };
    VeltoMapView* view = showMap(settings);
    // The middle of the view shows the camera's centre, so the tapped point has to come out as
    // 51.38, -2.36.
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    ScreenProbe probe(&window);
    // A tap counts only once no second press can turn it into a double-click. One millisecond
    // before the interval ends nothing may have happened, and the next millisecond brings the
    // sheet.
    time.advance(doubleClickInterval() - std::chrono::milliseconds(1));
    EXPECT_FALSE(view->tappedSpot()) << "a second press could still come";
    time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Copy address"); })) << probe.describe().toStdString();
    EXPECT_EQ(window.findChildren<PlaceAddress*>().size(), 1);
    // The deferred tap still hands the keyboard to the sheet.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && window.findChild<PlaceAddress*>()->isAncestorOf(focused))
        << (focused ? focused->metaObject()->className() : "nothing");
    EXPECT_TRUE(probe.shows("Share this spot"));
    EXPECT_TRUE(probe.shows("Bath, England, BA1 1AA, United Kingdom"));
    ASSERT_TRUE(view->tappedSpot());
    // Level 2 is 1024 px wide, so level 15 is 1024 × 2^13 px and one pixel spans about 4.3e-5
    // degrees of longitude. The tolerance of 1e-6 leaves room for rounding in the projection, but
    // not for half a pixel.
    EXPECT_NEAR(view->tappedSpot()->x(), 51.38, 1e-6);
    EXPECT_NEAR(view->tappedSpot()->y(), -2.36, 1e-6);
    nav->pop();
    // Closing the sheet also clears the spot, so no mark of the last tap stays behind.
    ASSERT_TRUE(probe.waitFor([&] { return !view->tappedSpot(); }));

    std::vector<MapPoint> tapped;
    // The page's own onTap takes the place of the sheet, even though tapActions is still set: the
    // point goes to the callback, no spot is marked and no sheet opens.
    settings.onTap = [&](MapPoint point) { tapped.push_back(point); };
    view->rebuild(settings);
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    time.advance(doubleClickInterval());
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_NEAR(tapped[0].x(), 51.38, 1e-6);
    EXPECT_FALSE(view->tappedSpot());
    EXPECT_EQ(window.findChild<PlaceAddress*>(), nullptr);
}

TEST_F(MapViewTest, ADoubleClickZoomsInByOneAndTapsNothing) {
    VirtualTime time;
    MapViewSettings settings;
    settings.center = MapPoint(51.38, -2.36);
    settings.zoom = 15;
    std::vector<MapPoint> tapped;
    // Run both ways, because a stray tap would show differently: as an address sheet without
    // onTap, and as an entry in `tapped` with it.
    for (const bool ownAction : {false, true}) {
        if (ownAction) settings.onTap = [&](MapPoint point) { tapped.push_back(point); };
        VeltoMapView* view = showMap(settings);
        const double before = view->camera().zoom;
        doubleClick(view, QPoint(view->width() / 2, view->height() / 2));
        // Twice the interval, so a tap wrongly left waiting by either press would have fired by
        // now.
        time.advance(doubleClickInterval() * 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->camera().zoom, before + 1) << ownAction;
        EXPECT_FALSE(view->tappedSpot()) << ownAction;
        EXPECT_EQ(window.findChild<PlaceAddress*>(), nullptr) << ownAction;
        // The page has to be gone before the next round, which pushes a map of its own.
        nav->pop();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(tapped.empty());
}

TEST_F(MapViewTest, TwoQuickWhereIAmClicksAskForTheLocationOnce) {
    VirtualTime time;
    LaggingGeolocation location;
    // Keeps the first request open while the second click arrives; with an instant answer both
    // clicks could rightly ask.
    location.lag = std::chrono::seconds(2);
    VeltoMapView* view = showMap({});
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("Where I am", QAccessible::Button));
    ASSERT_TRUE(probe.click("Where I am", QAccessible::Button));
    EXPECT_TRUE(view->isLocating());
    ASSERT_TRUE(probe.waitFor([&] { return !view->isLocating(); }, std::chrono::seconds(5)));
    EXPECT_EQ(location.asked, 1);
    EXPECT_EQ(view->myLocation(), MapPoint(51.38, -2.36));
    EXPECT_EQ(view->camera(), (MapCamera{MapPoint(51.38, -2.36), 15, 0}));
}

// No LaggingGeolocation is made here, so there is no location source to ask. The search must still
// end, with a notice and without a stored location.
TEST_F(MapViewTest, WithoutALocationServiceWhereIAmSaysWhy) {
    VirtualTime time;
    VeltoMapView* view = showMap({});
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("Where I am", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return !view->isLocating(); }));
    EXPECT_TRUE(NotificationBar::showing("Location is turned off on this device. Turn it on, then try again."));
    EXPECT_FALSE(view->myLocation());
}

TEST_F(MapViewTest, NorthUpTurnsTheMapAndTheNeedleBack) {
    VeltoMapView* view = showMap({});
    ASSERT_TRUE(view->controller().rotateTo(40));
    auto* needle = window.findChild<NorthNeedleButton*>();
    // Only the controller was used so far, so this shows that the needle follows the camera and
    // not just its own button.
    EXPECT_EQ(needle->rotation(), 40);
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("Point north up", QAccessible::Button));
    EXPECT_EQ(view->camera().rotation, 0);
    EXPECT_EQ(needle->rotation(), 0);
}

TEST_F(MapViewTest, AFailingRefreshOnlyEndsTheRefreshingState) {
    VirtualTime time;
    MapViewSettings settings;
    int runs = 0;
    // Stays busy for a second, so that a second refresh can come in meanwhile, and then fails.
    settings.onRefresh = [&]() -> QCoro::Task<> {
        ++runs;
        auto waiting = delay(std::chrono::seconds(1));
        co_await waiting;
        throw std::runtime_error("offline");
    };
    settings.refreshTooltip = "Refresh live locations";
    VeltoMapView* view = showMap(settings);
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("Refresh live locations", QAccessible::Button));
    EXPECT_TRUE(view->isRefreshing());
    // Called while the first run is still waiting: it must not start another, so `runs` stays at
    // 1.
    view->refresh();
    // The state has to end although the callback threw; otherwise the map would stay refreshing
    // for good.
    ASSERT_TRUE(probe.waitFor([&] { return !view->isRefreshing(); }));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace velto
