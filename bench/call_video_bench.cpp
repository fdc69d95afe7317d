// Measures the far side's 720p picture as the call page shows it: a decoded frame of the far
// video's sink handed to the video track (as the appsink's thread hands it over), taken by the
// view and painted at 720p; against painting the same picture with a bare QPainter on a target
// the view's size. The member's own 720p camera picture takes the same road to the round self
// view, against painting it bare and mirrored into a circle of the same size. All count the CPU
// of every thread, since Qt's painter spreads large drawing over threads of its own. The longest
// frame of each is printed too (target: none over 16 ms at 30 frames a second).
#include "bench/ratio_reporter.h"
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "webrtc/src/gst/gst_frame_slot.h"
#include "webrtc/src/media_stream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace velto;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
double longestFrameMs = 0;
double longestSelfFrameMs = 0;

// A decoded 720p test pattern in the sink's format, its bytes changed with `step` so nothing is cached.
GstSample* patternSample(int step) {
    const gsize size = gsize(kWidth) * kHeight * 4;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = qRgb((x + step) & 0xFF, y & 0xFF, (step * 7) & 0xFF);
            std::memcpy(map.data + (gsize(y) * kWidth + gsize(x)) * 4, &pixel, 4);
        }
    gst_buffer_unmap(buffer, &map);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, GstFrameSlot::paintFormat, "width", G_TYPE_INT,
                                        kWidth, "height", G_TYPE_INT, kHeight, nullptr);
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

// What both runs paint, and on what: the same two pictures, on a target of the view's size that
// starts on a page. A copy whose target lies less than 32 bytes past its source within a page
// runs up to fourteen times slower in this machine's memmove: where malloc happens to put the
// two would otherwise decide the figure, not the painting.
struct Pictures {
    GstSample* samples[2] = {patternSample(1), patternSample(2)};
    QImage screen{static_cast<uchar*>(std::aligned_alloc(4096, gsize(kWidth) * kHeight * 4)),
                  kWidth,
                  kHeight,
                  kWidth * 4,
                  QImage::Format_ARGB32_Premultiplied,
                  std::free,
                  nullptr};
};

Pictures& pictures() {
    static Pictures shared;
    return shared;
}

void BM_FrameThroughTheView(benchmark::State& state) {
    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("far"));
    CallVideoView view(false);
    view.resize(kWidth, kHeight);
    view.showTrack(track);
    Pictures& shared = pictures();
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        track->deliverFrame(GstFrameSlot::pictureOf(shared.samples[n++ % 2]));
        view.render(&shared.screen);
        longestFrameMs = std::max(longestFrameMs, clock.nsecsElapsed() / 1e6);
    }
    benchmark::DoNotOptimize(shared.screen.bits());
}
BENCHMARK(BM_FrameThroughTheView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PaintTheSamePicture(benchmark::State& state) {
    Pictures& shared = pictures();
    const QImage painted[] = {GstFrameSlot::pictureOf(shared.samples[0]).picture,
                              GstFrameSlot::pictureOf(shared.samples[1]).picture};
    int n = 0;
    for (auto _ : state) {
        QPainter painter(&shared.screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, kWidth, kHeight), painted[n++ % 2]);
    }
    benchmark::DoNotOptimize(shared.screen.bits());
}
BENCHMARK(BM_PaintTheSamePicture)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The self view at its starting size on a 720p page, drawn on a target of its own size.
QImage selfTarget() {
    const int side = CallSelfView::startDiameter;
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    return target;
}

void BM_OwnFrameThroughTheSelfView(benchmark::State& state) {
    auto camera = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("camera"));
    QWidget page;
    page.resize(kWidth, kHeight);
    auto* self = new CallSelfView(&page);
    self->showTrack(camera);
    QImage target = selfTarget();
    Pictures& shared = pictures();
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        camera->deliverFrame(GstFrameSlot::pictureOf(shared.samples[n++ % 2]));
        self->render(&target);
        longestSelfFrameMs = std::max(longestSelfFrameMs, clock.nsecsElapsed() / 1e6);
    }
    benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_OwnFrameThroughTheSelfView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PaintTheSamePictureInACircle(benchmark::State& state) {
    Pictures& shared = pictures();
    const QImage painted[] = {GstFrameSlot::pictureOf(shared.samples[0]).picture,
                              GstFrameSlot::pictureOf(shared.samples[1]).picture};
    QImage target = selfTarget();
    const QRectF box(target.rect());
    // Cropped to cover the circle, as the view draws it.
    const QSizeF scaled = QSizeF(kWidth, kHeight).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF cover((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(), scaled.height());
    int n = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(box);
        painter.setClipPath(circle);
        // Mirrored, as a member sees their own camera.
        painter.translate(box.width(), 0);
        painter.scale(-1, 1);
        painter.drawImage(cover, painted[n++ % 2]);
    }
    benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_PaintTheSamePictureInACircle)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double through = reporter.nanoseconds["BM_FrameThroughTheView/process_time"];
    const double bare = reporter.nanoseconds["BM_PaintTheSamePicture/process_time"];
    std::printf("\n");
    printRatio("a 720p frame through the view", through / 1e9, "painting the same picture", bare / 1e9);
    std::printf("longest frame on the UI loop: %.2f ms (target <= 16)\n", longestFrameMs);
    const double self = reporter.nanoseconds["BM_OwnFrameThroughTheSelfView/process_time"];
    const double circle = reporter.nanoseconds["BM_PaintTheSamePictureInACircle/process_time"];
    printRatio("the own 720p frame through the self view", self / 1e9, "painting it bare in the circle", circle / 1e9);
    std::printf("longest self view frame on the UI loop: %.2f ms (target <= 16)\n", longestSelfFrameMs);
    benchmark::Shutdown();
    return 0;
}
