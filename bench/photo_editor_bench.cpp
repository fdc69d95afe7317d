// The photo editor on a 12-megapixel photo: rendering the output with 200 strokes and 10 text
// layers against scaling and encoding the bare photo to the same size; one stroke segment's
// redraw while painting against drawing the screen's picture alone (goal: under 16 ms); and the
// memory of a full history. Run by hand: `build/bench/photo_editor_bench`.
#include "bench_support.h"
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_history.h"
#include "photo_editor/src/photo_output.h"
#include "photo_editor/src/ui/photo_canvas.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <set>

using namespace velto;

namespace {

const QSize photoSize(4000, 3000);
const QSize window(1280, 720);

const QImage& photo() {
    static const QImage picture = gradientPhoto(photoSize, QImage::Format_ARGB32_Premultiplied);
    return picture;
}

PaintedStroke strokeNumber(int n, int points = 120) {
    PaintedStroke stroke;
    stroke.mode = n % 4 == 0 ? PaintMode::highlighter : PaintMode::pen;
    stroke.colour = QColor::fromHsv(n * 37 % 360, 200, 230);
    stroke.width = 12.0 + n % 20;
    // A hand's line: short steps that turn slowly, from a start spread over the photo.
    QPointF at(300 + (n * 173) % 3400, 300 + (n * 97) % 2400);
    double heading = n * 0.7;
    for (int i = 0; i < points; ++i) {
        stroke.points.push_back(at);
        heading += 0.08 * std::sin(i / 7.0 + n);
        at += QPointF(std::cos(heading), std::sin(heading)) * 14;
    }
    return stroke;
}

const PhotoDocument& busyDocument() {
    static const PhotoDocument document = [] {
        PhotoDocument doc;
        for (int n = 0; n < 200; ++n) doc.add(strokeNumber(n));
        for (int n = 0; n < 10; ++n) {
            TextLayer text;
            text.text = QStringLiteral("Text layer %1").arg(n);
            text.colour = Qt::white;
            text.background = QColor(0xE5, 0x39, 0x35);
            text.backgroundMode = n % 2 ? TextBackground::backgroundAndColour : TextBackground::colourOnly;
            text.pixelSize = 160;
            text.centre = QPointF(600 + n * 300, 400 + n * 220);
            doc.add(text);
        }
        return doc;
    }();
    return document;
}

void floorScaleAndEncode(benchmark::State& state) {
    const QSize size = outputSize(QSizeF(photoSize), photoEditorConfigs().output.largest);
    for (auto _ : state) {
        const QImage scaled = photo().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(writeJpeg444(scaled, 90, photoEditorConfigs().output.background));
    }
}

void renderOutput(benchmark::State& state) {
    const PhotoEditorConfigs& configs = photoEditorConfigs();
    for (auto _ : state) benchmark::DoNotOptimize(renderPhotoOutput(photo(), busyDocument(), configs.paint, configs.output));
}

// The canvas as the editor shows it: the document rendered once at the screen's size.
struct Painting {
    PhotoCanvas canvas;
    QImage target{window, QImage::Format_ARGB32_Premultiplied};
    std::optional<PaintedStroke> drawing;

    Painting() {
        canvas.resize(window);
        const double scale = 1600.0 / photoSize.width();
        const QImage base = photo().scaled(photoSize * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        canvas.setPicture(photoRender::render(base, QSizeF(photoSize), busyDocument(), photoEditorConfigs().paint),
                          QTransform::fromScale(scale, scale));
        canvas.setOverlay([this](QPainter& painter, const QTransform& toWidget) {
            if (!drawing) return;
            painter.setTransform(toWidget);
            photoRender::paintStroke(painter, *drawing, photoEditorConfigs().paint, 1);
        });
    }
    void draw() {
        QPainter painter(&target);
        canvas.render(&painter);
    }
};

void floorScreenPicture(benchmark::State& state) {
    Painting painting;
    for (auto _ : state) painting.draw();
}

void strokeSegment(benchmark::State& state) {
    Painting painting;
    painting.drawing = strokeNumber(1, 400);
    for (auto _ : state) {
        painting.drawing->points.push_back(QPointF(2000, 1500));
        painting.draw();
    }
}

// The bytes the history's steps hold: each layer once, however many steps share it.
size_t historyBytes(const PhotoHistory& history) {
    std::set<const Layer*> layers;
    size_t bytes = sizeof(PhotoHistory) + size_t(history.size()) * sizeof(PhotoDocument);
    PhotoHistory walked = history;
    while (walked.canUndo()) walked.undo();
    for (int step = 0;; ++step) {
        const PhotoDocument& doc = walked.current();
        bytes += doc.layers.capacity() * sizeof(std::shared_ptr<const Layer>);
        for (const auto& layer : doc.layers) {
            if (!layers.insert(layer.get()).second) continue;
            bytes += sizeof(Layer) + 32;  // the shared block's counts
            if (const auto* stroke = std::get_if<PaintedStroke>(&layer->content))
                bytes += stroke->points.capacity() * sizeof(std::optional<QPointF>);
        }
        if (!walked.canRedo()) break;
        walked.redo();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Qt scales a large picture on several threads and the output paints its bands side by
    // side, so these two are timed on the wall clock.
    benchmark::RegisterBenchmark("floorScaleAndEncode", floorScaleAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("renderOutput", renderOutput)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("floorScreenPicture", floorScreenPicture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("strokeSegment", strokeSegment)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const char* name, const char* floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0)
            printRatio(name, t[name] / 1e9, floor, t[floor] / 1e9);
    };
    std::printf("\n");
    ratio("renderOutput/real_time", "floorScaleAndEncode/real_time");
    ratio("strokeSegment", "floorScreenPicture");
    if (t.count("strokeSegment"))
        std::printf("  one stroke segment's redraw: %.2f ms (goal: under 16 ms)\n", t["strokeSegment"] / 1e6);

    PhotoDocument doc;
    PhotoHistory history(doc, photoEditorConfigs().historyLimit);
    for (int step = 0; step < photoEditorConfigs().historyLimit; ++step) {
        doc.add(strokeNumber(step, 60));
        history.push(doc);
    }
    std::printf("\nhistory of %d steps (each adds a stroke of 60 points): %.2f MB, beside the %d × %d photo's %.1f MB\n",
                history.size() - 1, historyBytes(history) / 1048576.0, photoSize.width(), photoSize.height(),
                photo().sizeInBytes() / 1048576.0);
    return 0;
}
