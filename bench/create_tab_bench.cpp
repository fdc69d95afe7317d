// Measures the Create tab rebuilding its drafts card for 500 local drafts on a change
// notification, against building the tab once in the same run, and the studio's quick-look ticks
// over a frame with 50 overlays against ticks over a bare frame. The account's drafts are left
// out here: a signed-out engine lists none. Run by hand: `build/bench/create_tab_bench`.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_page.h"
#include "create/src/ui/create_tab_page.h"
#include "media/src/media_drafts.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// 500 saved drafts of photos and text screens, and a signed-out drafts engine.
struct Stores {
    Stores() {
        // The members are all built by now. Each task is waited for before the next starts, so
        // loading is done before the first draft is created.
        waitForTask(drafts.load());
        for (int n = 0; n < 500; ++n) {
            CreateProject project = waitForTask(drafts.create());
            project.name = QStringLiteral("Draft %1").arg(n);
            // Even numbers become photo drafts and odd ones text drafts, 250 of each. p.jpg is
            // only a name here; the bench writes no such file.
            if (n % 2 == 0)
                project.clips.push_back(CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")});
            else
                project.clips.push_back(CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Words %1").arg(n)});
            // The name and the clip were set on a local project, so they reach the drafts only
            // through this save.
            waitForTask(drafts.save(project));
        }
    }
    // Declared in order of need: the later members hold on to the earlier ones, as the cloud does
    // to the drafts, the account, the preferences and the lifecycle. Moving one above something it
    // is built from would hand it an object not yet constructed.
    QTemporaryDir folder;
    MediaDrafts store{folder.path()};
    CreateDrafts drafts{store, folder.path()};
    Preferences prefs{QDir(folder.path()).filePath(QStringLiteral("preferences.json"))};
    MemorySecureStore secure;
    VeltoAccount account{prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), 5s)};
    AppLifecycle lifecycle;
    CreateCloud cloud{drafts, account, prefs, lifecycle,
                      std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), 5s)};
    VeltoFolds folds{prefs};
};

// Built on the first call, which has to come after main has made the application, and shared by
// both tab benchmarks, so they work on the same 500 drafts. It is never deleted, so no member's
// destructor runs at exit, when the application is already gone.
Stores& stores() {
    static auto* made = new Stores;
    return *made;
}

// Handling one event may post another, as layouts do, so a single round could leave work behind.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void buildOnce(benchmark::State& state) {
    Stores& s = stores();
    for (auto _ : state) {
        // The page lives for one iteration, so the time covers taking it down as well as building
        // it. It is not shown here, nor in rebuildOnNotice, which keeps the two comparable.
        auto page = std::make_unique<VeltoCreatePage>(QList<QWidget*>{}, s.drafts, s.cloud, s.folds);
        page->resize(420, 900);
        settle();
    }
}

void rebuildOnNotice(benchmark::State& state) {
    Stores& s = stores();
    // One page serves the whole run and is settled before the timing starts, so its first build is
    // not counted as a rebuild.
    VeltoCreatePage page({}, s.drafts, s.cloud, s.folds);
    page.resize(420, 900);
    settle();
    for (auto _ : state) {
        // The signal is raised by hand, with no draft saved, so the time holds the page's answer
        // to it and no writing of drafts. Slots connected directly run inside the emit; queued
        // work runs in settle.
        emit s.drafts.changed();
        settle();
    }
}

// One frame of the quick look: the clock's tick and the canvas drawn for it.
void ticksWith(benchmark::State& state, int overlays) {
    // Made before the page and, as locals go in reverse order, destroyed after it, so the page
    // runs on virtual time for its whole life.
    VirtualTime time;
    QTemporaryDir home;
    MediaDrafts store(home.path());
    CreateDrafts drafts(store, home.path());
    CreateProject project(QStringLiteral("b"), QStringLiteral("Bench"));
    // An hour of text keeps the quick look from running out during the measurement: at a tick of
    // 20 ms, say, it would last 180,000 ticks. A text clip also needs no picture file.
    project.clips = {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .seconds = 3600, .text = QStringLiteral("Words")}};
    // Counts from 0, so `overlays` is the exact number: none for the bare frame, and for 50 the
    // last stands at x 0.8, y 0.98.
    for (int n = 0; n < overlays; ++n)
        project.overlays.push_back(CreateOverlay{.id = QString::number(n), .text = QStringLiteral("Words %1").arg(n),
                                                 .style = overlayStyles[size_t(n % 3)], .x = 0.2 + 0.6 * (n % 2), .y = 0.02 * n});
    CreateStudioPage page(project, home.path(), std::nullopt, drafts);
    page.resize(420, 900);
    page.show();
    settle();
    page.preview().play();
    const auto frame = CreateFrameClock::interval();
    for (auto _ : state) {
        // One whole interval per iteration makes one tick due without any real waiting, and the
        // repaint then draws before it returns.
        time.advance(frame);
        page.canvas()->frameView()->repaint();
    }
    // Stopped while the page, the drafts and the virtual time all still exist.
    page.preview().stop();
}

void bareTicks(benchmark::State& state) { ticksWith(state, 0); }
void fiftyOverlayTicks(benchmark::State& state) { ticksWith(state, 50); }

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // UseRealTime measures by the wall clock and adds "/real_time" to the benchmark's name, which
    // is why the lookups below carry that ending.
    benchmark::RegisterBenchmark("buildOnce", buildOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("rebuildOnNotice", rebuildOnNotice)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("bareTicks", bareTicks)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fiftyOverlayTicks", fiftyOverlayTicks)->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    // Both figures are needed for a ratio, so a filtered run that left one out prints nothing
    // here.
    if (t.count("buildOnce/real_time") && t.count("rebuildOnNotice/real_time")) {
        // For example, a rebuild of 60 ms against a build of 50 ms is 1.2, just within the goal.
        const double build = t["buildOnce/real_time"], rebuild = t["rebuildOnNotice/real_time"];
        std::printf("\nrebuilding 500 drafts on a notice (goal at most 1.2):\n");
        printRatio("the rebuild", rebuild / 1e9, "building the tab (a control)", build / 1e9);
    }
    if (t.count("bareTicks/real_time") && t.count("fiftyOverlayTicks/real_time")) {
        // The goal is for the tick's own time, not for the ratio; the bare tick shows how much of
        // that time the overlays add.
        const double bare = t["bareTicks/real_time"], fifty = t["fiftyOverlayTicks/real_time"];
        std::printf("quick-look ticks (goal under 16 ms):\n");
        printRatio("a tick over 50 overlays", fifty / 1e9, "a tick over a bare frame (a control)", bare / 1e9);
    }
    benchmark::Shutdown();
    return 0;
}
