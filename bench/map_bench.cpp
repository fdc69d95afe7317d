// The map view at 1280×720 over the test service's tiles, with a warm tile cache: one pan frame
// with 300 pins against the same frame of tiles alone (goal: under 16 ms); the tile requests that
// zooming in from level 2 to 16 makes, and how many of them were dropped once off screen; and the
// tile cache's memory. Run by hand: `build/bench/map_bench`.
#include "bench_support.h"
#include "map/src/map_tiles.h"
#include "map/src/tile_cache.h"
#include "map/src/ui/velto_map_view.h"
#include "test_service.h"
#include "wait_on_events.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

constexpr int kPins = 300;
constexpr double kFrameGoalMs = 16;
const MapPoint kCentre(51.3811, -2.3590);

struct World {
    TestService service;
    TileCache tiles;
    std::unique_ptr<QWidget> window;

    World() {
        service.start();
        qputenv("VELTO_TILE_URL", (service.baseUrl() + "/tiles").toUtf8());
        window = std::make_unique<QWidget>();
        Theme::provide(window.get(), AppTheme::light());
    }
    static World& shared() {
        static World* world = new World();
        return *world;
    }

    std::unique_ptr<VeltoMapView> map(bool withPins) {
        MapViewSettings settings;
        settings.center = kCentre;
        settings.zoom = 14;
        if (withPins) {
            for (int i = 0; i < kPins; ++i) {
                MapPin pin;
                pin.id = QString::number(i);
                pin.name = pin.id;
                pin.latitude = kCentre.x() + (i % 20 - 10) * 0.002;
                pin.longitude = kCentre.y() + (i / 20 - 7) * 0.004;
                pin.fit = false;
                pin.accuracy = i % 3 == 0 ? 40 : 5;
                pin.onTap = [] {};
                pin.child = [](QWidget* parent) { return new QWidget(parent); };
                settings.pins.push_back(pin);
            }
        }
        auto view = std::make_unique<VeltoMapView>(settings, window.get(), &tiles);
        view->resize(1280, 720);
        view->show();
        QPixmap first(view->size());
        view->render(&first);
        // Warm: every tile around the pan is here before the frames are timed.
        testing_support::waitOnEvents([this] { return tiles.inFlight() == 0 && tiles.size() > 0; }, std::chrono::seconds(30));
        return view;
    }
};

double frameMs(bool withPins, benchmark::State& state) {
    World& world = World::shared();
    auto view = world.map(withPins);
    QPixmap frame(view->size());
    int step = 0;
    QElapsedTimer clock;
    qint64 nanos = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        // A small pan back and forth keeps the frames over the same warm tiles.
        const double shift = (step++ % 2 == 0 ? 1 : -1) * 0.0004;
        const MapCamera now = view->camera();
        clock.start();
        view->controller().moveTo(MapPoint(now.center.x(), now.center.y() + shift), now.zoom);
        view->render(&frame);
        nanos += clock.nsecsElapsed();
        ++frames;
    }
    return frames ? nanos / 1e6 / frames : 0;
}

double withPinsMs = 0;
double tilesOnlyMs = 0;

void BM_PanFrameWith300Pins(benchmark::State& state) { withPinsMs = frameMs(true, state); }
void BM_PanFrameTilesOnly(benchmark::State& state) { tilesOnlyMs = frameMs(false, state); }

BENCHMARK(BM_PanFrameWith300Pins)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PanFrameTilesOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Zooms in a level at a time, drawing each level and letting the answers in for a moment, as a
// member's quick zoom would.
void printZoomRequests() {
    World& world = World::shared();
    world.tiles.clear();
    const int madeBefore = world.tiles.requestsMade();
    const int droppedBefore = world.tiles.requestsDropped();
    MapViewSettings settings;
    settings.center = kCentre;
    settings.zoom = 2;
    VeltoMapView view(settings, world.window.get(), &world.tiles);
    view.resize(1280, 720);
    view.show();
    QPixmap frame(view.size());
    view.render(&frame);
    int onScreen = 0;
    for (int zoom = 2; zoom <= 16; ++zoom) {
        view.controller().moveTo(kCentre, zoom);
        view.render(&frame);
        onScreen += int(map_tiles::visible(view.camera(), view.size()).size());
        testing_support::waitOnEvents([] { return false; }, std::chrono::milliseconds(20));
    }
    testing_support::waitOnEvents([&] { return world.tiles.inFlight() == 0; }, std::chrono::seconds(30));
    const int made = world.tiles.requestsMade() - madeBefore;
    const int dropped = world.tiles.requestsDropped() - droppedBefore;
    std::printf("zoom 2 to 16: %d tile requests made, %d dropped off screen, %d tiles on the 15 screens; made / on screen = %.2f\n",
                made, dropped, onScreen, onScreen ? double(made) / onScreen : 0.0);
    std::printf("tile cache: %d tiles, %.1f MB (at most %d tiles)\n", world.tiles.size(),
                world.tiles.memoryBytes() / (1024.0 * 1024.0), TileCache::maxTiles);
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return runWidgetBenchmarks(argc, argv, [] {
        printAgainstFloor("pan frame at 1280x720", "300 pins", withPinsMs, "tiles only", tilesOnlyMs, kFrameGoalMs, "ms");
        printZoomRequests();
        return withPinsMs < kFrameGoalMs;
    });
}
