// Measures the posts' video thumbnails against floors measured in the same run, and prints each
// as a ratio: a strip of ten video thumbnails, timed until each shows its frame, against ten
// bare frame reads of the same videos started at once; and removing one thumbnail from the strip,
// counting the FFmpeg runs it starts for the others (goal: none).
// Run by hand: `build/bench/post_thumbs_bench`.
#include "bench_support.h"
#include "broadcast/src/ui/media_thumb.h"

#include "ffmpeg/src/media_probes.h"
#include "media/src/fake_media_player.h"
#include "media/src/media_hooks.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

// Both benchmarks depend on this count: the strip builds one thumbnail per clip, while the bare
// reads wait until this many have finished. With fewer clips that wait would run to its time
// limit, so main checks the number of clips before anything is timed.
constexpr int kThumbs = 10;

QStringList videos;
// Counts only the reads that go through the hook main installs. BM_TenBareFrameReads calls
// videoFrames directly and leaves it alone.
int frameRuns = 0;
int runsOnRemoval = 0;

// Ten short clips, each of its own pattern, made once.
QStringList makeVideos(const QString& folder) {
    QStringList made;
    for (int i = 0; i < kThumbs; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i));
        QProcess ffmpeg;
        // The hue turns 36 degrees per clip, so clip 3 is turned by 108 and the ten spread evenly
        // from 0 to 324.
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                QStringLiteral("testsrc=duration=2:size=320x240:rate=15,hue=h=%1").arg(i * 36), "-pix_fmt",
                                "yuv420p", path});
        // One failed or overlong run gives up the whole set, and the empty list is what main
        // recognises as failure.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        made.append(path);
    }
    return made;
}

// Turns the event loop until the condition holds or 60 seconds have passed. It does not say which
// of the two ended it, so a caller that cares has to test the condition again, as the strip
// benchmark does.
void spinUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Strip {
    QWidget host;
    QList<MediaThumb*> thumbs;

    Strip() {
        Theme::provide(&host, AppTheme::light());
        auto* line = new QHBoxLayout(&host);
        for (const QString& path : videos) {
            ViewableMedia media;
            media.path = path;
            media.isVideo = true;
            // The host is the parent and owns the thumbnail; the list only points at it. Anything
            // deleted early must leave the list too, or framed() would follow a dead pointer.
            thumbs.append(new MediaThumb(media, 56, false, &host));
            line->addWidget(thumbs.last());
        }
        host.show();
    }
    bool framed() const {
        return std::all_of(thumbs.cbegin(), thumbs.cend(), [](MediaThumb* thumb) { return thumb->hasFrame(); });
    }
};

void BM_StripOfTenVideoThumbs(benchmark::State& state) {
    // The length matches the two seconds of the clips that makeVideos writes.
    FakeMediaPlayers players({.length = std::chrono::seconds(2)});
    for (auto _ : state) {
        Strip strip;
        spinUntil([&] { return strip.framed(); });
        if (!strip.framed()) state.SkipWithError("a thumbnail showed no frame");

        // One goes; the others keep what they read.
        state.PauseTiming();
        // Taken once all the frames are in, so whatever the counter gains from here on was started
        // by the removal.
        const int before = frameRuns;
        // takeAt drops the pointer from the list as it is deleted. With ten thumbnails this is
        // index 5, which has neighbours on both sides that must move.
        delete strip.thumbs.takeAt(kThumbs / 2);
        // Layout, repaint and pending events are forced through now, so that a thumbnail that
        // would read its frame again does so before the counter is compared.
        strip.host.layout()->activate();
        strip.host.repaint();
        QCoreApplication::processEvents();
        // Keeps the worst round: gains of 0, 2 and 0 are reported as 2.
        runsOnRemoval = std::max(runsOnRemoval, frameRuns - before);
        state.ResumeTiming();
    }
}
// The frames are read by other processes, whose work this thread's CPU time would miss.
// UseRealTime also adds "/real_time" to the name, which main needs for its lookup.
BENCHMARK(BM_StripOfTenVideoThumbs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenBareFrameReads(benchmark::State& state) {
    for (auto _ : state) {
        int done = 0;
        for (const QString& path : videos) {
            // The path and the counter are passed as parameters, not captured: the lambda object
            // is gone after this statement, while the coroutine's frame keeps its parameters. All
            // ten start before the wait, so they run side by side.
            startTask("frames", [](QString at, int& count) -> QCoro::Task<> {
                auto reading = videoFrames(at, 1, 256);
                benchmark::DoNotOptimize(co_await reading);
                ++count;
            }(path, done));
        }
        spinUntil([&] { return done == kThumbs; });
    }
}
BENCHMARK(BM_TenBareFrameReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    videos = makeVideos(home.path());
    if (videos.size() != kThumbs) {
        std::fprintf(stderr, "the ffmpeg program could not make the test clips\n");
        return 1;
    }
    // Installed after the clips are made and before any strip is built, so every read a thumbnail
    // asks for through the hook is counted and then carried out as usual.
    MediaHooks::hooks.videoFrames = [](QString path, int count, int width) {
        ++frameRuns;
        return videoFrames(std::move(path), count, width);
    };
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    // The reporter keeps nanoseconds under the full benchmark name, suffix included; the division
    // by 1e9 below turns them into seconds for printRatio.
    const double strip = t["BM_StripOfTenVideoThumbs/real_time"], bare = t["BM_TenBareFrameReads/real_time"];
    std::printf("\n");
    printRatio(QStringLiteral("a strip of %1 video thumbnails, each to its frame").arg(kThumbs).toStdString(), strip / 1e9,
               QStringLiteral("%1 bare frame reads").arg(kThumbs).toStdString(), bare / 1e9);
    std::printf("  FFmpeg runs for the other thumbnails when one is removed: %d (goal: none)\n", runsOnRemoval);
    benchmark::Shutdown();
    return 0;
}
