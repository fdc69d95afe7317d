// Measures the far side's 720p picture on the UI loop as the call page shows it: a frame handed
// to the video track (as the appsink's thread hands it over), turned into the view's picture and
// painted at 720p; against painting the same picture with a bare QPainter. The longest frame on
// the UI loop is printed too (target: none over 16 ms at 30 frames a second).
#include "bench/ratio_reporter.h"
#include "chat_advanced/src/ui/call_video_view.h"
#include "webrtc/src/media_stream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
double longestFrameMs = 0;

// A test-pattern frame of 720p RGBA, its bytes changed each time so nothing is cached.
VideoFrame patternFrame(int step) {
    QByteArray bytes(kWidth * kHeight * 4, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); i += 4) {
        bytes[i] = char((i / 4 + step) & 0xFF);
        bytes[i + 1] = char((i / 4 / kWidth) & 0xFF);
        bytes[i + 2] = char(step * 7);
        bytes[i + 3] = char(0xFF);
    }
    return VideoFrame{kWidth, kHeight, kWidth * 4, bytes};
}

void BM_FrameThroughTheView(benchmark::State& state) {
    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("far"));
    CallVideoView view(false);
    view.resize(kWidth, kHeight);
    view.showTrack(track);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<VideoFrame> frames{patternFrame(1), patternFrame(2)};
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        track->deliverFrame(frames[size_t(n++ % 2)]);
        view.render(&screen);
        longestFrameMs = std::max(longestFrameMs, clock.nsecsElapsed() / 1e6);
    }
    benchmark::DoNotOptimize(screen.bits());
}
BENCHMARK(BM_FrameThroughTheView)->Unit(benchmark::kMillisecond);

void BM_PaintTheSamePicture(benchmark::State& state) {
    const VideoFrame frame = patternFrame(1);
    const QImage picture(reinterpret_cast<const uchar*>(frame.rgba.constData()), kWidth, kHeight, frame.stride,
                         QImage::Format_RGBA8888);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, kWidth, kHeight), picture);
    }
    benchmark::DoNotOptimize(screen.bits());
}
BENCHMARK(BM_PaintTheSamePicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double through = reporter.nanoseconds["BM_FrameThroughTheView"];
    const double bare = reporter.nanoseconds["BM_PaintTheSamePicture"];
    std::printf("\n720p frame through the view: %.2f ms, painting the same picture: %.2f ms: %.2f times\n", through / 1e6,
                bare / 1e6, ratio(through, bare));
    std::printf("longest frame on the UI loop: %.2f ms (target <= 16)\n", longestFrameMs);
    benchmark::Shutdown();
    return 0;
}
