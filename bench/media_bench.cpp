// Measures the media layer: shrinking a 4000×3000 JPEG against the bare QImage decode, scale
// and encode in the same process, with the longest stall of the UI loop while the shrink runs
// (target: no stall above 16 ms, since the shrink runs in a worker); and probing a video
// through the runner against one bare ffprobe run of the same file; and stopping two endless
// FFmpeg runs with cancelAll until both have ended (target: under 1 s). It fails (exit code 1)
// when a target is missed.
#include "bench_support.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/picture_shrink.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

double shrinkSeconds = 0;
double bareScaleSeconds = 0;
double probeSeconds = 0;
double bareProbeSeconds = 0;
double longestStallMs = 0;
double cancelSeconds = 0;

QByteArray photoJpeg() {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) line[x] = qRgb((x / 7 + y / 5) % 256, (x ^ y) % 256, (x * 3) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 92);
    return bytes;
}

const QByteArray& photo() {
    static const QByteArray bytes = photoJpeg();
    return bytes;
}

void bareScale(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray& source = photo();
        QElapsedTimer took;
        took.start();
        QImage picture = QImage::fromData(source).scaledToWidth(1500, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 85);
        bareScaleSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(bareScaleSeconds);
    }
}
BENCHMARK(bareScale)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Shrinks on the UI loop; the loop's longest stall is the figure that matters.
void shrink(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray shrunk;
        const QByteArray& source = photo();
        const LoopTiming timing = timedOnTheLoop([&] { shrunk = waitForTask(shrinkPicture(source)); });
        shrinkSeconds = timing.seconds;
        longestStallMs = std::max(longestStallMs, timing.longestStallMs);
        state.SetIterationTime(shrinkSeconds);
        if (QImage::fromData(shrunk).width() != 1500) state.SkipWithError("the picture was not shrunk");
    }
}
BENCHMARK(shrink)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

QString& video() {
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        path = folder.filePath("probe me.mp4");
        QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
                                     "sine=duration=3", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", path});
    }
    return path;
}

void bareProbe(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        QProcess ffprobe;
        ffprobe.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", video()});
        ffprobe.waitForFinished();
        benchmark::DoNotOptimize(ffprobe.readAllStandardOutput());
        bareProbeSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(bareProbeSeconds);
    }
}
BENCHMARK(bareProbe)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void probe(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        MediaInformation information = waitForTask(FFmpegRunner::instance().probe(video()));
        probeSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(probeSeconds);
        if (!information.firstStream("video")) state.SkipWithError("no video stream");
    }
}
BENCHMARK(probe)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Runs the event loop until `done` holds, for at most `seconds`.
bool loopUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void cancelAll(benchmark::State& state) {
    const QStringList endless{"-f", "lavfi", "-re", "-i", "sine", "-f", "null", "-"};
    for (auto _ : state) {
        int ended = 0;
        qint64 progress = -1;
        auto run = [&](bool withProgress) -> QCoro::Task<> {
            std::function<void(qint64)> onTime;
            if (withProgress) onTime = [&](qint64 ms) { progress = ms; };
            co_await runFFmpeg(endless, nullptr, onTime);
            ++ended;
        };
        auto first = run(true);
        auto second = run(false);
        // Both runs are surely under way once FFmpeg has reported some progress.
        if (!loopUntil([&] { return progress > 0; }, 30)) return state.SkipWithError("FFmpeg reported no progress");
        QElapsedTimer took;
        took.start();
        FFmpegRunner::instance().cancelAll();
        if (!loopUntil([&] { return ended == 2; }, 30)) return state.SkipWithError("the runs did not end");
        cancelSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(cancelSeconds);
    }
}
BENCHMARK(cancelAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QGuiApplication app(argc, argv);
    // Made before anything is timed: building the photo is not part of any figure.
    photo();
    video();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    printRatio("the shrink of a 4000x3000 JPEG", shrinkSeconds, "a bare QImage decode, scale and encode", bareScaleSeconds);
    std::printf("longest UI loop stall during a shrink: %.1f ms (target <= 16 ms)\n", longestStallMs);
    printRatio("the probe of a video", probeSeconds, "a bare ffprobe run", bareProbeSeconds);
    std::printf("cancelAll until two endless runs have ended: %.0f ms (target < 1000 ms)\n", cancelSeconds * 1000);
    bool met = true;
    if (longestStallMs > 16) {
        std::printf("FAILED: the UI loop stalled %.1f ms during a shrink\n", longestStallMs);
        met = false;
    }
    if (cancelSeconds <= 0 || cancelSeconds >= 1) {
        std::printf("FAILED: cancelAll took %.0f ms\n", cancelSeconds * 1000);
        met = false;
    }
    return met ? 0 : 1;
}
