#pragma once
// What the map's widget tests share: a root navigator in the app's light theme, shown
// offscreen; the test service's tiles and geocoder as the map's outside services; and a
// location source that answers after a lag on the virtual clock, counting what it is asked.
#include "navigator_window.h"
#include "places/src/place_search.h"
#include "platform/src/geolocation.h"
#include "test_service.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/timers.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace velto::map_test {

class LaggingGeolocation : public GeolocationSource {
public:
    LaggingGeolocation() { GeolocationSource::use(this); }
    ~LaggingGeolocation() override { GeolocationSource::use(nullptr); }

    QCoro::Task<bool> serviceOn() override { co_return true; }
    QCoro::Task<LocationPermission> permission() override { co_return LocationPermission::whileInUse; }
    QCoro::Task<LocationPermission> askPermission() override { co_return LocationPermission::whileInUse; }
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds) override {
        ++asked;
        if (lag.count() > 0) {
            auto lagging = delay(lag);
            co_await lagging;
        }
        co_return at;
    }
    void startUpdates() override {}
    void stopUpdates() override {}

    GeoPosition at = [] {
        GeoPosition position;
        position.latitude = 51.38;
        position.longitude = -2.36;
        return position;
    }();
    std::chrono::milliseconds lag{0};
    int asked = 0;
};

struct MapScreen : ::testing::Test, testing_support::NavigatorWindow {
    TestService service;

    explicit MapScreen(QSize size = QSize(800, 600)) : NavigatorWindow(size) {
        EXPECT_TRUE(service.start());
        qputenv("VELTO_TILE_URL", (service.baseUrl() + "/tiles").toUtf8());
        qputenv("VELTO_GEOCODER_URL", (service.baseUrl() + "/geocoder").toUtf8());
        qputenv("VELTO_APP_ID", "test.velto.map");
        PlaceSearch::forgetForTests();
    }
    ~MapScreen() override {
        closePages();
        qunsetenv("VELTO_TILE_URL");
        qunsetenv("VELTO_GEOCODER_URL");
        qunsetenv("VELTO_APP_ID");
        PlaceSearch::forgetForTests();
    }
    QList<LoggedRequest> tileRequests() const {
        QList<LoggedRequest> tiles;
        for (const LoggedRequest& request : service.requests()) {
            if (request.path.startsWith("/tiles/")) tiles.append(request);
        }
        return tiles;
    }
    // A click's tap waits this long on the virtual clock for a second press.
    static std::chrono::milliseconds doubleClickInterval() {
        return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    // What the window system sends for a double-click: press, release, double-click, release.
    static void doubleClick(QWidget* widget, QPoint at) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    // A page pushed over home, as the pages that show a map are.
    template <typename W>
    W* push(std::function<W*()> build) {
        W* made = nullptr;
        nav->open(PageRoute::of([&] { return made = build(); }));
        QCoreApplication::processEvents();
        return made;
    }
};

}  // namespace velto::map_test
