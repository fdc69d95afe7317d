// The spot picker with a location source on the virtual clock: a fix that comes too late, the
// disabled "Use this spot", going to a found place with and without a typed name, the name of
// only spaces, and a spot handed in.
#include "map/src/ui/map_buttons.h"
#include "map/src/ui/spot_picker.h"
#include "map/src/ui/velto_map_view.h"
#include "map_screen.h"
#include "screen_probe.h"
#include "toolkit_core/src/clock.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace velto {
namespace {

using map_test::LaggingGeolocation;
using map_test::MapScreen;

class SpotPickerTest : public MapScreen {
protected:
    // Starts the picker; `picked` holds its answer once it closes.
    void open(std::optional<MapSpot> spot = std::nullopt) {
        running = [](const QWidget* context, std::optional<MapSpot> spot, SpotPickerTest* test) -> QCoro::Task<> {
            auto picking = pickMapSpot(context, spot);
            test->picked = co_await picking;
            test->closed = true;
        }(home, spot, this);
    }
    SpotPickerPage* page() const { return window.findChild<SpotPickerPage*>(); }
    void tapMap() {
        VeltoMapView* map = page()->map();
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 3, map->height() / 2));
        time.advance(doubleClickInterval());
    }

    VirtualTime time;
    LaggingGeolocation location;
    QCoro::Task<> running;
    std::optional<MapSpot> picked;
    bool closed = false;
};

TEST_F(SpotPickerTest, AFixTooLateOpensThePageWithoutAPin) {
    location.lag = std::chrono::seconds(9);
    open();
    ScreenProbe probe(&window);
    time.advance(std::chrono::milliseconds(7900));
    EXPECT_EQ(page(), nullptr);
    ASSERT_TRUE(probe.waitFor([&] { return page() != nullptr; }, std::chrono::seconds(1)));
    EXPECT_FALSE(page()->pin());
    EXPECT_TRUE(probe.shows("Tap the map where it is."));
    EXPECT_EQ(page()->map()->camera().zoom, 2);

    QAbstractButton* use = page()->useButton();
    EXPECT_FALSE(use->isEnabled());
    tapMap();
    EXPECT_TRUE(use->isEnabled());
    EXPECT_TRUE(probe.shows("Pin dropped: tap elsewhere to move it."));
    // A later pin does not move the camera.
    EXPECT_EQ(page()->map()->camera().zoom, 2);
    const MapPoint pin = *page()->pin();

    page()->nameField()->setText("   ");
    ASSERT_TRUE(probe.click("Use this spot", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (MapSpot{pin.x(), pin.y(), ""}));
}

TEST_F(SpotPickerTest, GoingToAFoundPlaceKeepsATypedName) {
    open();
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.waitFor([&] { return page() != nullptr; }));
    EXPECT_EQ(location.asked, 1);
    ASSERT_TRUE(page()->pin());
    EXPECT_EQ(page()->map()->camera(), (MapCamera{MapPoint(51.38, -2.36), 15, 0}));

    const auto searchFor = [&](const QString& words) {
        page()->searchField()->setText(words);
        ASSERT_TRUE(probe.click("Search", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return page()->results().has_value(); }));
    };
    page()->nameField()->setText("Our picnic");
    searchFor("Bath");
    ASSERT_EQ(page()->results()->size(), 3u);
    // Searched near the pin.
    EXPECT_TRUE(service.requestsTo("GET", "/geocoder/search").last().query.hasQueryItem("viewbox"));
    ASSERT_TRUE(probe.click("Royal Crescent", QAccessible::Button));
    EXPECT_FALSE(page()->results());
    EXPECT_EQ(page()->nameField()->text(), "Our picnic");
    EXPECT_NEAR(page()->pin()->x(), 51.3868, 1e-9);
    EXPECT_EQ(page()->map()->camera().zoom, 16);

    page()->nameField()->setText("  ");
    time.advance(PlaceSearch::pacing);
    searchFor("Tower");
    ASSERT_TRUE(probe.click("Tower Bridge", QAccessible::Button));
    EXPECT_EQ(page()->nameField()->text(), "Tower Bridge");

    // An empty search does nothing; one that finds nothing says so.
    time.advance(PlaceSearch::pacing);
    searchFor("Atlantis");
    EXPECT_TRUE(probe.shows("Nothing found. Try other words, or add the city."));
    page()->searchField()->setText("   ");
    ASSERT_TRUE(probe.click("Search", QAccessible::Button));
    EXPECT_TRUE(probe.shows("Nothing found. Try other words, or add the city."));
    EXPECT_EQ(service.requestsTo("GET", "/geocoder/search").size(), 3);
}

TEST_F(SpotPickerTest, AHandedInSpotOpensOnItWithItsName) {
    open(MapSpot{40.0, 3.0, "Home"});
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.waitFor([&] { return page() != nullptr; }));
    EXPECT_EQ(location.asked, 0);
    EXPECT_EQ(page()->pin(), MapPoint(40, 3));
    EXPECT_EQ(page()->nameField()->text(), "Home");
    EXPECT_EQ(page()->map()->camera(), (MapCamera{MapPoint(40, 3), 15, 0}));
    EXPECT_TRUE(page()->useButton()->isEnabled());
    EXPECT_EQ(page()->nameField()->maxLength(), 120);
    // Tab goes on from the name field into the map and reaches the pin.
    ASSERT_EQ(page()->map()->markers().size(), 1u);
    EXPECT_TRUE(page()->map()->markers()[0]->focusPolicy() & Qt::TabFocus);
    // A double-click zooms and leaves the pin where it was.
    VeltoMapView* map = page()->map();
    doubleClick(map, QPoint(map->width() / 3, map->height() / 2));
    time.advance(doubleClickInterval() * 2);
    EXPECT_EQ(page()->pin(), MapPoint(40, 3));
    EXPECT_EQ(map->camera().zoom, 16);
    nav->pop();
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    EXPECT_FALSE(picked);
}

}  // namespace
}  // namespace velto
