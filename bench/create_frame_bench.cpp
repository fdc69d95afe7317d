// Measures painting one create frame (720 × 1280) with 50 overlays against painting the bare
// picture in the same run, again (the overlays kept from the first time) and for the first time,
// and shows that changing one overlay on the on-screen frame draws the
// overlay layer again but not the picture. Run by hand: `build/bench/create_frame_bench`.
#include "create/src/create_frame_paint.h"
#include "create/src/ui/create_frame_view.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace velto;

namespace {

const QSize frame(720, 1280);

QImage photo() {
    QImage picture(1440, 960, QImage::Format_RGB32);
    QPainter canvas(&picture);
    QLinearGradient sky(0, 0, 1440, 960);
    sky.setColorAt(0, QColor(0x30, 0x60, 0xA0));
    sky.setColorAt(1, QColor(0xE0, 0xC0, 0x80));
    canvas.fillRect(picture.rect(), sky);
    return picture;
}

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

// A frame of 50 overlays none of which was painted before (new words every time).
void fiftyNewOverlays(benchmark::State& state) {
    const std::optional<QImage> picture = photo();
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        std::vector<CreateOverlay> overlays = fiftyOverlays();
        ++round;
        for (CreateOverlay& overlay : overlays) overlay.text += QStringLiteral(" %1").arg(round);
        QPainter canvas(&image);
        paintCreateFrame(canvas, QSizeF(frame), std::nullopt, clip, overlays, picture);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            nanoseconds[run.run_name.function_name] = run.real_accumulated_time * 1e9 / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("barePicture", barePicture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fiftyOverlays", fiftyOverlaysOver)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fiftyNewOverlays", fiftyNewOverlays)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    if (t.count("barePicture") && t.count("fiftyOverlays") && t["barePicture"] > 0) {
        std::printf("\n50 overlays against the bare picture: %.2f (%.2f ms against %.2f ms; goal under 16 ms and under 10)\n",
                    t["fiftyOverlays"] / t["barePicture"], t["fiftyOverlays"] / 1e6, t["barePicture"] / 1e6);
    }
    if (t.count("barePicture") && t.count("fiftyNewOverlays") && t["barePicture"] > 0) {
        std::printf("50 overlays painted for the first time against the bare picture: %.2f (%.2f ms against %.2f ms)\n",
                    t["fiftyNewOverlays"] / t["barePicture"], t["fiftyNewOverlays"] / 1e6, t["barePicture"] / 1e6);
    }
    reportLayerDraws();
    return 0;
}
