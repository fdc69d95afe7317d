// The address block of a point: the look-up as it runs and as it ends, "This spot" without a
// look-up, what the copy button copies, the panel that looks up only once opened, and the
// still preview that lets clicks through.
#include "map/src/ui/place_address.h"
#include "map/src/ui/velto_map_preview.h"
#include "map_screen.h"
#include "screen_probe.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/open_in_maps.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace velto {
namespace {

using map_test::MapScreen;

class PlaceAddressTest : public MapScreen {
protected:
    // The actions are moved into the block inside the builder, so the builder may run only once; a
    // second run would get an empty list.
    PlaceAddress* showBlock(MapPoint point, bool lookUp, bool inPanel, std::vector<QWidget*> actions = {}) {
        return push<PlaceAddress>([&] { return new PlaceAddress(point, lookUp, inPanel, std::move(actions), nav); });
    }
    int reverseCalls() const { return int(service.requestsTo("GET", "/geocoder/reverse").size()); }
};

TEST_F(PlaceAddressTest, TheCopyButtonWaitsForTheLookUpAndCopiesTheAddress) {
    VirtualTime time;
    // The minute only serves to hold the call. One held call shows that the look-up is under way,
    // and answerDelayed() releases it without the minute having to pass.
    service.injectFault("GET", "/geocoder/reverse", ServiceFault::delayed(std::chrono::minutes(1)).times(1));
    PlaceAddress* block = showBlock(MapPoint(51.38, -2.36), true, false);
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.waitFor([&] { return service.heldCalls() == 1; }));
    EXPECT_TRUE(probe.shows("Finding the address…"));
    EXPECT_FALSE(block->copyButton()->isEnabled());
    service.answerDelayed();
    ASSERT_TRUE(probe.waitFor([&] { return !block->isLooking(); }));
    EXPECT_TRUE(block->copyButton()->isEnabled());
    EXPECT_TRUE(probe.shows("Address from OpenStreetMap"));
    ASSERT_TRUE(probe.click("Copy address", QAccessible::Button));
    // The copied text begins with the place's name, followed by the address line.
    EXPECT_EQ(QApplication::clipboard()->text(), block->place()->name + ", Bath, England, BA1 1AA, United Kingdom");
    EXPECT_TRUE(NotificationBar::showing("Address copied"));
}

TEST_F(PlaceAddressTest, WithNoAddressItCopiesTheMapsLink) {
    VirtualTime time;
    const MapPoint sea(0.5, -30);
    // The service keeps its reverse answers by point key, so the entry must be stored under the
    // key of exactly the point that the block looks up. An answer with "error" counts as no
    // address and not as a failed look-up.
    service.store("geocoder") = Json{{"reverse", {{PlaceSearch::pointKey(sea).toStdString(), {{"error", "Unable to geocode"}}}}}};
    PlaceAddress* block = showBlock(sea, true, false);
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No address here"); }));
    EXPECT_FALSE(probe.shows("Address from OpenStreetMap"));
    ASSERT_TRUE(probe.click("Copy location", QAccessible::Button));
    // The same button now copies the maps link of the point, while the notice keeps its wording.
    EXPECT_EQ(QApplication::clipboard()->text(), mapsUrlOf(0.5, -30).toString());
    EXPECT_TRUE(NotificationBar::showing("Address copied"));
    (void)block;
}

TEST_F(PlaceAddressTest, WithoutALookUpItSaysThisSpot) {
    VirtualTime time;
    // With lookUp false the page's own action and the maps buttons are still there; only the copy
    // button is hidden, as there is no address to wait for.
    PlaceAddress* block = showBlock(MapPoint(51.38, -2.36), false, false, {new VeltoButton(VeltoButton::Kind::filled, "Share")});
    ScreenProbe probe(&window);
    EXPECT_TRUE(probe.shows("This spot"));
    EXPECT_NE(probe.widget("Share", QAccessible::Button), nullptr);
    EXPECT_NE(window.findChild<MapsButtons*>(), nullptr);
    EXPECT_FALSE(block->copyButton()->isVisible());
    // Gives a look-up started by mistake the chance to reach the service before the calls are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(reverseCalls(), 0);
}

TEST_F(PlaceAddressTest, InThePanelTheLookUpWaitsForTheFirstOpening) {
    VirtualTime time;
    PlaceAddress* block = showBlock(MapPoint(51.38, -2.36), true, true);
    ScreenProbe probe(&window);
    // A closed panel must not have asked even after the events are handled, so blocks that nobody
    // opens cost the geocoder nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(block->hasStarted());
    EXPECT_EQ(reverseCalls(), 0);
    // Each click on the header toggles the panel, so the two clicks further down close it and open
    // it again.
    QTest::mouseClick(block->panel()->header(), Qt::LeftButton);
    EXPECT_TRUE(block->panel()->isOpen());
    ASSERT_TRUE(probe.waitFor([&] { return block->place().has_value(); }));
    EXPECT_EQ(reverseCalls(), 1);
    // Closed and opened again: the address stays, nothing more is asked.
    QTest::mouseClick(block->panel()->header(), Qt::LeftButton);
    QTest::mouseClick(block->panel()->header(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(reverseCalls(), 1);
}

TEST_F(PlaceAddressTest, ThePreviewLetsClicksThroughAndIsKeyedByItsSpot) {
    // The accuracy is just under the limit for a circle. The second preview, at exactly 15, draws
    // one, which is the same inclusive limit as on the full map.
    const VeltoMapPreview preview(MapPoint(51.5, -0.12), 14.9, 15);
    EXPECT_TRUE(preview.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(preview.key(), "51.5,-0.12,15");
    EXPECT_FALSE(preview.showsCircle());
    EXPECT_TRUE(VeltoMapPreview(MapPoint(51.5, -0.12), 15, 15).showsCircle());
    EXPECT_EQ(preview.camera(), (MapCamera{MapPoint(51.5, -0.12), 15, 0}));
}

}  // namespace
}  // namespace velto
