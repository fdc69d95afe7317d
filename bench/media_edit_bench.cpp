// Measures the media editor: exporting a 1080p video (60 s; MEDIA_EDIT_BENCH_SECONDS shortens
// it) with 0, 5 and 20 photo layers of 4000×3000, each against a plain re-encode of the same
// video in the same run (goal: 20 layers at most 3.5 times), in wall time and in FFmpeg's processor
// time, which a loaded machine changes less; the peak resident memory of exports
// whose sound is looped to 30, 300 and 1,800 s, against the sound's natural 10 s (reported, no
// goal: the in-graph loop holds the decoded sound); and one playback tick with 100 tracks and
// 50 cuts against a tick with one track (goal: at most 5 times), counting what a steady pass
// asks of the players (goal: nothing). The page's share: painting the visible part of the
// timeline of a 1-hour project at 160 px/s against a 1-minute one (goal: at most 2 times), and
// a tick of the page while it plays 100 tracks with 50 cuts against one track (goal: at most 5
// times), which writes no draft. Run it by hand: `build/bench/media_edit_bench`.
#include "bench_support.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "video_editor_advanced/src/edit_playback.h"
#include "video_editor_advanced/src/media_export.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace velto;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

int videoSeconds() {
    const int asked = qEnvironmentVariableIntValue("MEDIA_EDIT_BENCH_SECONDS");
    return asked > 0 ? asked : 60;
}

void makeWithFFmpeg(const QString& path, const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{path});
    ffmpeg.waitForFinished(-1);
}

const QString& video() {
    static const QString path = [] {
        const QString made = folder().filePath("video.mp4");
        makeWithFFmpeg(made, {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=1920x1080:rate=24:duration=%1").arg(videoSeconds()),
                              "-c:v", "mpeg4", "-q:v", "4"});
        return made;
    }();
    return path;
}

const QString& photo() {
    static const QString path = [] {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) line[x] = qRgb((x / 7 + y / 5) % 256, (x ^ y) % 256, (x * 3) % 256);
        }
        const QString made = folder().filePath("photo.jpg");
        picture.save(made, "JPEG", 90);
        return made;
    }();
    return path;
}

double plainSeconds = 0;
std::map<int, double> layeredSeconds;
// The processor time FFmpeg spent, which a loaded machine changes far less than the wall time.
double plainWork = 0;
std::map<int, double> layeredWork;

// Processor seconds (user and system) of the ended child processes so far.
double childSeconds() {
    rusage used{};
    getrusage(RUSAGE_CHILDREN, &used);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

void plainReencode(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const double workBefore = childSeconds();
        const QStringList arguments{"-y", "-i", video(), "-c:v", "mpeg4", "-q:v", "2", folder().filePath("plain.mp4")};
        FFmpegSession session = waitForTask(FFmpegRunner::instance().run(arguments));
        plainSeconds = took.nsecsElapsed() / 1e9;
        plainWork = childSeconds() - workBefore;
        state.SetIterationTime(plainSeconds);
        if (!session.succeeded()) state.SkipWithError("the plain re-encode failed");
    }
}
BENCHMARK(plainReencode)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void exportWithLayers(benchmark::State& state) {
    const int layers = int(state.range(0));
    EditProject project;
    EditTrack base;
    base.path = video();
    base.length = videoSeconds();
    project.video = base;
    for (int i = 0; i < layers; ++i) {
        EditTrack layer;
        layer.path = photo();
        layer.isStill = true;
        layer.layer = i + 1;
        // Spread over the video, each shown for a sixth of it.
        layer.start = videoSeconds() * (double(i) / std::max(layers, 1)) * 5 / 6;
        layer.length = videoSeconds() / 6.0;
        project.overlays.push_back(layer);
    }
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const double workBefore = childSeconds();
        try {
            benchmark::DoNotOptimize(waitForTask(exportProject(project, std::make_shared<MediaExport>())));
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            return;
        }
        layeredSeconds[layers] = took.nsecsElapsed() / 1e9;
        layeredWork[layers] = childSeconds() - workBefore;
        state.SetIterationTime(layeredSeconds[layers]);
    }
}
BENCHMARK(exportWithLayers)->Arg(0)->Arg(5)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The peak resident memory in KiB of FFmpeg writing a project whose 10 s sound loops to `seconds`.
long loopedSoundPeak(double seconds) {
    static const QString sound = [] {
        const QString made = folder().filePath("tone.wav");
        makeWithFFmpeg(made, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2"});
        return made;
    }();
    static const QString small = [] {
        const QString made = folder().filePath("small.mp4");
        makeWithFFmpeg(made, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=10", "-c:v", "mpeg4"});
        return made;
    }();
    EditProject project;
    EditTrack picture;
    picture.path = small;
    picture.length = 10;
    project.video = picture;
    EditTrack looped;
    looped.kind = TrackKind::audio;
    looped.path = sound;
    looped.length = 10;
    looped.extendedTo = seconds;
    project.audio.push_back(looped);
    QProcess timed;
    const QStringList arguments = project.ffmpegArgs(folder().filePath("looped.mp4"), {"-c:v", "mpeg4", "-q:v", "2"});
    timed.start("/usr/bin/time", QStringList{"-f", "peak %M", "ffmpeg", "-nostdin", "-v", "error"} + arguments);
    timed.waitForFinished(-1);
    const QString log = QString::fromUtf8(timed.readAllStandardError()).trimmed();
    const QString last = log.section(QLatin1Char('\n'), -1);
    return last.startsWith("peak ") ? last.mid(5).toLong() : -1;
}

// A player that only counts what it is asked: no clock, no sound.
class CountingPlayer : public MediaPlayer {
public:
    static inline int touches = 0;
    QCoro::Task<> open(MediaSource) override {
        ++touches;
        opened_ = true;
        co_return;
    }
    bool isInitialised() const override { return opened_; }
    bool isPlaying() const override { return playing_; }
    std::chrono::microseconds position() const override { return {}; }
    std::chrono::microseconds length() const override { return std::chrono::seconds(600); }
    double volume() const override { return 1; }
    QSize videoSize() const override { return {}; }
    QImage frame() const override { return {}; }
    void play() override { ++touches, playing_ = true; }
    void pause() override { ++touches, playing_ = false; }
    void seek(std::chrono::microseconds) override { ++touches; }
    void setVolume(double) override { ++touches; }
    void setRate(double) override { ++touches; }
    void setLooping(bool) override { ++touches; }

private:
    bool opened_ = false;
    bool playing_ = false;
};

std::map<int, double> tickSeconds;  // by number of tracks: the mean time of a steady tick
int steadyTouches = 0;

void playbackTick(benchmark::State& state) {
    const int tracks = int(state.range(0));
    VirtualTime time;
    ScopedRestore players(MediaPlayer::hooks, [](MediaPlayer::Hooks& hooks) {
        hooks.factory = [] { return std::make_unique<CountingPlayer>(); };
    });
    EditProject project;
    EditTrack picture;
    picture.id = project.nextId();
    picture.length = 1000;
    project.video = picture;
    for (int i = 1; i < tracks; ++i) {
        EditTrack sound;
        sound.id = project.nextId();
        sound.kind = TrackKind::audio;
        sound.path = QStringLiteral("sound%1.wav").arg(i);
        sound.length = 30;
        sound.extendedTo = 1000;
        project.audio.push_back(sound);
    }
    if (tracks > 1)
        for (int i = 0; i < 50; ++i) project.cuts.push_back({20.0 + i * 20, 21.0 + i * 20});
    CountingPlayer videoPlayer;
    waitForTask(videoPlayer.open(MediaSource::of("video.mp4")));
    EditPlayback playback(project);
    playback.setVideoPlayer(&videoPlayer);
    playback.play();
    double total = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        // Steady stretches between the start and the first cut: going back there (and the tick
        // that restarts every player) is not timed.
        if (ticks == 0 || playback.playhead() > 19) {
            playback.seek(0);
            time.advance(EditPlayback::tickEvery);
        }
        const int touchesBefore = CountingPlayer::touches;
        QElapsedTimer took;
        took.start();
        time.advance(EditPlayback::tickEvery);
        const double seconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++ticks;
        steadyTouches += CountingPlayer::touches - touchesBefore;
    }
    tickSeconds[tracks] = total / double(std::max<qint64>(ticks, 1));
}
BENCHMARK(playbackTick)->Arg(1)->Arg(100)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A project of `seconds` with a video, 5 sounds, 10 photo layers and 50 cuts spread over it.
EditProject spreadProject(double seconds) {
    EditProject project;
    EditTrack picture;
    picture.id = project.nextId();
    picture.name = QStringLiteral("video.mp4");
    picture.length = seconds;
    project.video = picture;
    for (int i = 0; i < 5; ++i) {
        EditTrack sound;
        sound.id = project.nextId();
        sound.kind = TrackKind::audio;
        sound.name = QStringLiteral("sound %1.wav").arg(i);
        sound.length = seconds;
        project.audio.push_back(sound);
    }
    for (int i = 0; i < 10; ++i) {
        EditTrack photo;
        photo.id = project.nextId();
        photo.isStill = true;
        photo.layer = 1 + i % 3;
        photo.name = QStringLiteral("photo %1.jpg").arg(i);
        photo.start = seconds * i / 10;
        photo.length = seconds / 20;
        project.overlays.push_back(photo);
    }
    for (int i = 0; i < 50; ++i) project.cuts.push_back({seconds * i / 50, seconds * i / 50 + seconds / 200});
    return project;
}

std::map<int, double> paintSeconds;  // by the project's length in minutes: one paint of the view

void timelinePaint(benchmark::State& state) {
    const int minutes = int(state.range(0));
    EditProject project = spreadProject(minutes * 60.0);
    EditTimeline timeline(project, {});
    timeline.setViewSize(QSize(1280, 400));
    timeline.setPps(timeline::maxPps);
    timeline.refresh();
    timeline.resize(timeline.contentSize());
    QImage canvas(1280, timeline.height(), QImage::Format_ARGB32_Premultiplied);
    // The view in the middle of the project, where its blocks and cuts are.
    const QRect view(int(timeline.x(minutes * 30.0)), 0, 1280, timeline.height());
    double total = 0;
    qint64 paints = 0;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        timeline.render(&canvas, QPoint(), QRegion(view));
        const double seconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++paints;
    }
    paintSeconds[minutes] = total / double(std::max<qint64>(paints, 1));
}
BENCHMARK(timelinePaint)->Arg(1)->Arg(60)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// Runs the loop until the condition holds; probes and players answer in real time.
bool spin(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

QToolButton* buttonNamed(QWidget* root, const QString& name) {
    for (QToolButton* button : root->findChildren<QToolButton*>())
        if (button->accessibleName() == name) return button;
    return nullptr;
}

std::map<int, double> pageTickSeconds;  // by number of tracks
int pageTickDrafts = -1;

void pageTick(benchmark::State& state) {
    const int tracks = int(state.range(0));
    static const QString silentVideo = [] {
        const QString made = folder().filePath("page video.mp4");
        makeWithFFmpeg(made, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=2:duration=600", "-c:v", "mpeg4"});
        return made;
    }();
    static const QString longSound = [] {
        const QString made = folder().filePath("page sound.wav");
        makeWithFFmpeg(made, {"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "600"});
        return made;
    }();
    VirtualTime time;
    ScopedRestore players(MediaPlayer::hooks, [](MediaPlayer::Hooks& hooks) {
        hooks.factory = [] { return std::make_unique<CountingPlayer>(); };
    });
    ScopedRestore dialogs(OpenFileDialog::hooks, [](OpenFileDialog::Hooks& hooks) {
        hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> { co_return longSound; };
    });
    Navigator navigator;
    navigator.resize(1280, 720);
    navigator.show();
    navigator.push(PageRoute::of([] { return new QWidget; }));
    startTask(QStringLiteral("bench"), [](Navigator* on) -> QCoro::Task<> {
        auto editing = editVideoAdvanced(on, silentVideo);
        co_await editing;
    }(&navigator));
    auto* page = [&]() -> MediaEditPage* {
        MediaEditPage* found = nullptr;
        spin([&] {
            time.advance(std::chrono::milliseconds(0));
            found = navigator.findChild<MediaEditPage*>();
            return found && found->project().video && !found->busyText();
        });
        return found;
    }();
    if (!page) {
        state.SkipWithError("the page did not open its video");
        return;
    }
    for (int i = 1; i < tracks; ++i) {
        const size_t before = page->project().audio.size();
        buttonNamed(page, QStringLiteral("Add sound"))->click();
        spin([&] { return page->project().audio.size() > before && !page->busyText(); });
    }
    if (tracks > 1) {
        // A cut of 3 s every 10 s from 10 s on; the timed stretch before the first is steady.
        for (int i = 0; i < 50; ++i) {
            buttonNamed(page, QStringLiteral("+5 s"))->click();
            buttonNamed(page, QStringLiteral("+5 s"))->click();
            buttonNamed(page, QStringLiteral("Trim"))->click();
        }
        for (int i = 0; i < 120; ++i) buttonNamed(page, QStringLiteral("−5 s"))->click();
    }
    QCoreApplication::processEvents();
    if (int(page->project().tracks().size()) != tracks || page->project().cuts.size() != (tracks > 1 ? 50u : 0u)) {
        state.SkipWithError("the page did not take every track and cut");
        return;
    }
    const QString kept = QString::fromUtf8(json::dump(page->project().toJson()));
    buttonNamed(page, QStringLiteral("Play"))->click();
    time.advance(EditPlayback::tickEvery);  // the first pass starts every player
    QCoreApplication::processEvents();
    double total = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        time.advance(EditPlayback::tickEvery);
        QCoreApplication::processEvents();  // the repaint the tick asked for
        const double seconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++ticks;
    }
    pageTickSeconds[tracks] = total / double(std::max<qint64>(ticks, 1));
    if (tracks > 1) pageTickDrafts = QString::fromUtf8(json::dump(page->project().toJson())) == kept ? 0 : 1;
    page->leave();
}
BENCHMARK(pageTick)->Arg(1)->Arg(100)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Made before anything is timed.
    video();
    photo();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nexport of a %d s 1080p video, against a plain re-encode of %.1f s (FFmpeg's processor time %.1f s):\n",
                videoSeconds(), plainSeconds, plainWork);
    for (const auto& [layers, seconds] : layeredSeconds) {
        printRatio(QStringLiteral("%1 photo layers of 4000x3000%2").arg(layers).arg(layers == 20 ? " (goal <= 3.5)" : "").toStdString(),
                   seconds, "a plain re-encode", plainSeconds);
        std::printf("  FFmpeg's processor time: %.1f s (%.2f times the plain re-encode's)\n", layeredWork[layers],
                    plainWork > 0 ? layeredWork[layers] / plainWork : 0.0);
    }
    std::printf("peak resident memory of an export with a 10 s sound looped to:\n");
    for (double seconds : {30.0, 300.0, 1800.0}) {
        const long peak = loopedSoundPeak(seconds);
        std::printf("  %6.0f s (%3.0f times its length): %.1f MiB\n", seconds, seconds / 10, double(peak) / 1024);
    }
    const double many = tickSeconds[100];
    const double one = tickSeconds[1];
    printRatio("a playback tick with 100 tracks and 50 cuts (goal <= 5)", many, "a tick with one track (a control)", one);
    std::printf("player calls during steady ticks: %d (goal 0)\n", steadyTouches);
    const double hour = paintSeconds[60];
    const double minute = paintSeconds[1];
    printRatio("the timeline's paint at 160 px/s of 1 hour (goal <= 2)", hour, "the same paint of 1 minute (a control)", minute);
    const double pageMany = pageTickSeconds[100];
    const double pageOne = pageTickSeconds[1];
    printRatio("a page tick while playing 100 tracks and 50 cuts (goal <= 5)", pageMany, "a page tick with one track (a control)", pageOne);
    std::printf("project changes during the page's ticks: %d (goal 0, so no draft is written)\n", pageTickDrafts);
    const bool met = steadyTouches == 0 && one > 0 && many / one <= 5 && plainSeconds > 0 &&
                     layeredSeconds.count(20) && layeredSeconds[20] / plainSeconds <= 3.5 && minute > 0 &&
                     hour / minute <= 2 && pageOne > 0 && pageMany / pageOne <= 5 && pageTickDrafts == 0;
    if (!met) std::printf("FAILED: a goal was missed\n");
    return met ? 0 : 1;
}
