// Measures the face looks against floors taken in the same run: the tray's twenty thumbnails at
// their size against as many plain discs (target: each thumbnail well under a 16 ms frame), and
// FacePicture::paint of a look with every filter on a 2000x2000 photo with four faces against
// drawing the photo alone. It fails (exit code 1) when a thumbnail takes a frame or more.
#include "bench_support.h"

#include "face_filters/src/face_look.h"
#include "face_filters/src/face_picture.h"
#include "face_filters/src/face_shape.h"
#include "face_filters/src/ui/face_filter_tray.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

const QSize thumbSize(64, 64);

void plainDiscs(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            QImage image(thumbSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(200, 150, 120));
            painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(thumbSize)));
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(plainDiscs)->Unit(benchmark::kMillisecond);

void trayThumbnails(benchmark::State& state) {
    for (auto _ : state) {
        for (FaceFilter filter : allFaceFilters()) {
            const QImage thumb = faceFilterThumbnail(filter, thumbSize);
            benchmark::DoNotOptimize(thumb.constBits());
        }
    }
}
BENCHMARK(trayThumbnails)->Unit(benchmark::kMillisecond);

FacePicture fourFaces() {
    QImage photo(2000, 2000, QImage::Format_RGB32);
    photo.fill(QColor(120, 130, 140));
    QList<FaceShape> faces;
    for (int i = 0; i < 4; ++i) faces.append(FaceShape::sample(QRectF((i % 2) * 1000, (i / 2) * 1000, 1000, 1000)));
    return FacePicture(photo, faces, {});
}

void paintWith(benchmark::State& state, const FaceLook& look) {
    const FacePicture picture = fourFaces();
    QImage canvas(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        picture.paint(painter, look);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void photoAlone(benchmark::State& state) { paintWith(state, FaceLook()); }
BENCHMARK(photoAlone)->Unit(benchmark::kMillisecond);

void everyFilter(benchmark::State& state) { paintWith(state, FaceLook(allFaceFilters(), FaceLook::defaultLip, 1.0)); }
BENCHMARK(everyFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perThumbMs = reporter.nanoseconds["trayThumbnails"] / 20 / 1e6;
    std::printf("\ntray thumbnails: %.2f ms each\n", perThumbMs);
    printRatio("the tray's thumbnails", reporter.nanoseconds["trayThumbnails"] / 1e9, "as many plain discs",
               reporter.nanoseconds["plainDiscs"] / 1e9);
    printRatio("every filter on four faces of a 2000x2000 photo", reporter.nanoseconds["everyFilter"] / 1e9,
               "drawing the photo alone", reporter.nanoseconds["photoAlone"] / 1e9);
    if (perThumbMs >= 16) {
        std::printf("FAILED: a thumbnail takes %.1f ms, a frame or more\n", perThumbMs);
        return 1;
    }
    return 0;
}
