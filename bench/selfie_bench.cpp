// Measures the plain JPEG rewrite of a 12-megapixel selfie against a bare QImageReader decode
// and QImageWriter encode of the same bytes in the same process, with the longest stall of the
// UI loop while the rewrite runs (target: no stall above 16 ms, since it runs in a worker). It
// fails (exit code 1) when the target is missed.
#include "bench_support.h"

#include "selfie/src/plain_jpeg.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

double plainSeconds = 0;
double bareSeconds = 0;
double longestStallMs = 0;

const QByteArray& selfie() {
    static const QByteArray bytes = [] {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) line[x] = qRgb((x / 9 + y / 4) % 256, (x ^ y) % 256, (y * 3) % 256);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 92);
        return jpeg;
    }();
    return bytes;
}

void bareRewrite(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        QBuffer source;
        source.setData(selfie());
        source.open(QIODevice::ReadOnly);
        QImageReader reader(&source, "jpeg");
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        QImageWriter writer(&target, "jpeg");
        writer.setQuality(88);
        writer.write(picture);
        bareSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(bareSeconds);
    }
}
BENCHMARK(bareRewrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Rewrites on the UI loop; the loop's longest stall is the figure that matters.
void plain(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray rewritten;
        const LoopTiming timing = timedOnTheLoop([&] { rewritten = waitForTask(plainJpeg(selfie())); });
        plainSeconds = timing.seconds;
        longestStallMs = std::max(longestStallMs, timing.longestStallMs);
        state.SetIterationTime(plainSeconds);
        if (QImage::fromData(rewritten).width() != 4000) state.SkipWithError("the picture was not rewritten");
    }
}
BENCHMARK(plain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QGuiApplication app(argc, argv);
    selfie();  // made before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    printRatio("plainJpeg of a 12-megapixel JPEG", plainSeconds, "a bare decode and encode", bareSeconds);
    std::printf("longest UI loop stall during plainJpeg: %.1f ms (target <= 16 ms)\n", longestStallMs);
    if (longestStallMs > 16) {
        std::printf("FAILED: the UI loop stalled %.1f ms during plainJpeg\n", longestStallMs);
        return 1;
    }
    return 0;
}
