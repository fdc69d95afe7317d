// Measures painting one create frame (720 × 1280) with 50 overlays against painting the bare
// picture in the same run, again (the overlays kept from the first time) and for the first time
// (the three styles by turns, and each style alone, with the CPU time of all threads, the thread
// pool's included), and shows that changing one overlay on the on-screen frame draws the
// overlay layer again but not the picture; and the memory the clip picture cache holds after
// 1,000 pictures of the widest size were shown, with the time the first show of a picture it
// holds takes. Run by hand: `build/bench/create_frame_bench`.
#include "bench_support.h"
#include "create/src/create_frame_paint.h"
#include "create/src/create_frames.h"
#include "create/src/ui/create_frame_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace velto;

namespace {

const QSize frame(720, 1280);

QImage photo() { return gradientPhoto(QSize(1440, 960)); }

std::vector<CreateOverlay> fiftyOverlays() {
    std::vector<CreateOverlay> overlays;
    for (int n = 0; n < 50; ++n)
        overlays.push_back(CreateOverlay{.id = QString::number(n), .text = QStringLiteral("Words of overlay %1").arg(n),
                                         .style = overlayStyles[size_t(n % 3)], .x = 0.5, .y = 0.02 * n});
    return overlays;
}

const CreateClip clip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")};

void paintInto(benchmark::State& state, const std::vector<CreateOverlay>& overlays) {
    const std::optional<QImage> picture = photo();
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter canvas(&image);
        paintCreateFrame(canvas, QSizeF(frame), std::nullopt, clip, overlays, picture);
    }
}

void barePicture(benchmark::State& state) { paintInto(state, {}); }
// A frame painted again, as the studio's overlay layer and each tick of the quick look do.
void fiftyOverlaysOver(benchmark::State& state) { paintInto(state, fiftyOverlays()); }

// A frame of 50 overlays none of which was painted before (new words every time), in the three
// styles by turns (argument 3) or all in one style (the argument is its place in overlayStyles).
void fiftyNewOverlays(benchmark::State& state) {
    const std::optional<QImage> picture = photo();
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        std::vector<CreateOverlay> overlays = fiftyOverlays();
        ++round;
        for (CreateOverlay& overlay : overlays) {
            overlay.text += QStringLiteral(" %1").arg(round);
            if (state.range(0) < int(overlayStyles.size())) overlay.style = overlayStyles[size_t(state.range(0))];
        }
        QPainter canvas(&image);
        paintCreateFrame(canvas, QSizeF(frame), std::nullopt, clip, overlays, picture);
    }
}

// The layers' draw counts after one overlay moved on a shown frame.
void reportLayerDraws() {
    CreateFrames frames([](const QString&) { return QtFuture::makeReadyFuture(CreatePictureRead{.picture = photo()}); });
    CreateFrameView view(frames);
    view.resize(360, 640);
    view.show();
    view.setClip(clip);
    std::vector<CreateOverlay> overlays = fiftyOverlays();
    view.setOverlays(overlays);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const int clipBefore = view.clipLayer().drawCount();
    const int overlaysBefore = view.overlayLayer().drawCount();
    overlays.front().x = 0.3;
    view.setOverlays(overlays);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::printf("one overlay moved: the clip layer drew %d more times, the overlay layer %d more (goal: 0 and 1)\n",
                view.clipLayer().drawCount() - clipBefore, view.overlayLayer().drawCount() - overlaysBefore);
}

}  // namespace

// 1,000 pictures of 1440 × 1000 shown through the clip picture cache, each decoded on a worker.
void reportPictureCache() {
    CreateFrames frames([](const QString&) {
        return QtConcurrent::run([] {
            QImage picture(CreateFrames::pictureWidth, 1000, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::darkCyan);
            return CreatePictureRead{.picture = picture};
        });
    });
    for (int i = 0; i < 1000; ++i) frames.picture(QStringLiteral("picture-%1").arg(i)).waitForFinished();
    const QString last = QStringLiteral("picture-999");
    frames.picture(last).waitForFinished();
    QElapsedTimer shown;
    shown.start();
    const std::optional<QImage> held = frames.picture(last).result();
    const double showMs = shown.nsecsElapsed() / 1e6;
    std::printf("the picture cache after 1,000 pictures of %.1f MB: holds %.0f MB (limit %.0f MB); a held "
                "picture shows in %.3f ms%s\n",
                held ? held->sizeInBytes() / 1048576.0 : 0.0, frames.keptBytes() / 1048576.0,
                CreateFrames::keptBytesLimit / 1048576.0, showMs, showMs < 16 ? " (within a frame)" : "");
}

int main(int argc, char** argv) {
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("barePicture", barePicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fiftyOverlays", fiftyOverlaysOver)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fiftyNewOverlays", fiftyNewOverlays)
        ->Arg(3)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    const double bare = t["barePicture/real_time"];
    if (bare > 0) {
        const auto report = [&](const QString& what, const std::string& name, const char* goal) {
            if (!t.count(name)) return;
            std::printf("%s%s\n", qPrintable(what), goal);
            printRatio(what.trimmed().toStdString(), t[name] / 1e9, "the bare picture", bare / 1e9);
        };
        std::printf("\n");
        report(QStringLiteral("50 overlays"), "fiftyOverlays/real_time", "; goal under 16 ms and under 10");
        report(QStringLiteral("50 overlays painted for the first time"), "fiftyNewOverlays/3/process_time/real_time",
               "; goal under 16 ms");
        for (size_t style = 0; style < overlayStyles.size(); ++style)
            report(QStringLiteral("  50 of them all %1").arg(nameOf(overlayStyles[style])),
                   "fiftyNewOverlays/" + std::to_string(style) + "/process_time/real_time", "");
    }
    reportLayerDraws();
    reportPictureCache();
    return 0;
}
