// Drags one overlay across the studio's canvas over a photo holding 50 overlays, against the
// same drag with a single overlay in the same run, and counts how often the picture layer drew
// during the drag. Run by hand: `build/bench/create_studio_bench`.
#include "bench_support.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_page.h"
#include "media/src/media_drafts.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace velto;

namespace {

// A studio page opened over one photo in a temporary folder of its own. The constructor returns
// once the picture is there or the wait for it has run out, so a drag can start straight away.
struct Studio {
    explicit Studio(int overlays) {
        // The photo is written before the page is built, because the clip names it only as p.png
        // and the page is given the folder to find it in.
        gradientPhoto(QSize(1440, 960)).save(QDir(home.path()).filePath(QStringLiteral("p.png")), "PNG");
        CreateProject project(QStringLiteral("bench"), QStringLiteral("Bench"));
        project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.png")}};
        // The dragged one is last, on top, in the middle; the rest stand in rows around it.
        for (int n = 1; n < overlays; ++n)
            project.overlays.push_back(CreateOverlay{.id = QString::number(n), .text = QStringLiteral("Words %1").arg(n),
                                                     .style = overlayStyles[size_t(n % 3)], .x = 0.2 + 0.6 * (n % 2), .y = 0.02 * n});
        // The loop above starts at 1, so this one brings the total to `overlays`: 49 and this one
        // for 50, this one alone for 1.
        project.overlays.push_back(CreateOverlay{.id = QStringLiteral("dragged"), .text = QStringLiteral("Drag me"), .x = 0.5, .y = 0.5});
        page = std::make_unique<CreateStudioPage>(project, home.path(), std::nullopt, drafts);
        page->resize(420, 900);
        page->show();
        // The picture comes while events are processed, so it is polled for. The limit of 200
        // rounds keeps a picture that never comes from hanging the bench.
        for (int i = 0; i < 200 && !page->canvas()->frameView()->picture(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // `at` is in the input layer's own coordinates, and `held` is what is down after the event:
    // the left button for a press or a move, nothing for a release. sendEvent delivers at once, so
    // the handlers have run when this returns, and the event can live on the stack.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QWidget* layer = page->canvas()->inputLayer();
        QMouseEvent event(type, at, layer->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    }
    QPointF middle() const { return QRectF(page->canvas()->inputLayer()->rect()).center(); }

    // The order of these members matters: each is built from those above it, and they are
    // destroyed from the bottom up, so the page goes before the drafts it was given and the folder
    // goes last.
    QTemporaryDir home;
    MediaDrafts store{home.path()};
    CreateDrafts drafts{store, home.path()};
    std::unique_ptr<CreateStudioPage> page;
};

// One step of the drag and the canvas drawn for it, back and forth across the frame.
void dragWith(benchmark::State& state, int overlays) {
    Studio studio(overlays);
    QPointF at = studio.middle();
    studio.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Counted after the press, so draws made while opening the page or picking up the overlay are
    // left out.
    const int clipDraws = studio.page->canvas()->frameView()->clipLayer().drawCount();
    double step = 3;
    int moves = 0;
    for (auto _ : state) {
        // Turning every 40 moves keeps the pointer near the middle however many iterations run: 39
        // moves take it 117 to the right, the next 40 bring it to 3 left of the start, and so on.
        if (++moves % 40 == 0) step = -step;
        at += QPointF(step, step / 2);
        studio.mouse(QEvent::MouseMove, at, Qt::LeftButton);
        // repaint draws before it returns, which puts the drawing inside the timed step; update
        // would only queue it.
        studio.page->canvas()->frameView()->repaint();
    }
    // A plain counter: the total over the whole run, not a figure per move.
    state.counters["clipDraws"] = studio.page->canvas()->frameView()->clipLayer().drawCount() - clipDraws;
    studio.mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

void oneOverlay(benchmark::State& state) { dragWith(state, 1); }
void fiftyOverlays(benchmark::State& state) { dragWith(state, 50); }

// Prints the usual console table and also keeps each benchmark's figures under its bare function
// name, for the summary in main. A later report under the same name replaces the earlier one.
class DrawCountReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    std::map<std::string, double> clipDraws;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // The accumulated time is in seconds over all iterations: 0.5 s over 100 iterations
            // gives 5,000,000 ns, or 5 ms a move.
            nanoseconds[run.run_name.function_name] = run.real_accumulated_time * 1e9 / double(run.iterations);
            if (auto it = run.counters.find("clipDraws"); it != run.counters.end())
                clipDraws[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Set before the application is made, since Qt picks its platform then. A platform chosen by
    // the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("oneOverlay", oneOverlay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fiftyOverlays", fiftyOverlays)->Unit(benchmark::kMillisecond);
    DrawCountReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    // A filtered run may lack either figure. count is asked first because operator[] would add a
    // zero entry for a missing name.
    if (t.count("oneOverlay") && t.count("fiftyOverlays") && t["oneOverlay"] > 0) {
        std::printf("\na drag frame (goal at most 3 times the control):\n");
        printRatio("over 50 overlays", t["fiftyOverlays"] / 1e9, "over one overlay (a control)", t["oneOverlay"] / 1e9);
    }
    std::printf("picture layer draws during the drags: %.0f and %.0f (goal: 0)\n", reporter.clipDraws["oneOverlay"],
                reporter.clipDraws["fiftyOverlays"]);
    return 0;
}
