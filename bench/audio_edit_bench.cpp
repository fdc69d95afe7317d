// Measures the audio editor, each against a floor in the same run: reading an hour of stereo
// 44.1 kHz WAV into peaks against a plain sequential read of the same file (and the peak memory
// it adds); painting the waveform and the overview of that hour at 1,000 px against drawing
// 1,000 plain lines (goal: a few ms, the page repaints on every preview tick); one edit step
// on 1, 10 and 60 minutes of sound against a plain ffmpeg WAV copy of the same length; the work
// folder after 30 states of that sound (the opened copy and 29 steps, kept as the editor keeps
// them), beside what 30 whole states would take; and opening the preview of that hour
// (the sound engine's source and the peaks), with the anonymous memory it adds (goal: under
// 64 MB, where a copy of the samples would be some 635 MB). AUDIO_EDIT_BENCH_MINUTES shortens the
// hour. Run it by hand: `build/bench/audio_edit_bench`.
#include "bench_support.h"

#include "audio_editor/src/sound_history.h"
#include "audio_editor/src/sound_steps.h"
#include "audio_editor/src/sound_wav.h"
#include "audio_editor/src/ui/sound_waveform.h"
#include "ffmpeg/src/audio_operations.h"
#include "platform/src/sound_engine.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

using namespace velto;

namespace {

// Times parts of the audio editor and the plain floors they are compared with, on WAV files that
// ffmpeg makes in one temporary folder shared by the run. Times reach the end through the
// reporter, which holds them by benchmark name, while folder sizes and the preview's memory are
// left in globals. After the run, main looks both up and prints the ratios, so the names written
// there must match the registered ones with their suffixes.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A variable that is unset or not a number reads as 0, and like a negative value it gives the full
// 60 minutes.
int hourMinutes() {
    const int asked = qEnvironmentVariableIntValue("AUDIO_EDIT_BENCH_MINUTES");
    return asked > 0 ? asked : 60;
}

// Each length is made on first request and its path remembered. The reference handed out stays
// good, because a std::map does not move its entries when others are added. A frame takes 4 bytes
// (two channels of 16 bits), so 60 minutes are 3,600 × 44,100 × 4, about 635 million bytes.
const QString& sound(int minutes) {
    static std::map<int, QString> made;
    auto& path = made[minutes];
    if (path.isEmpty()) {
        path = folder().filePath(QStringLiteral("sound-%1.wav").arg(minutes));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                QStringLiteral("sine=frequency=330:duration=%1").arg(minutes * 60), "-ac", "2",
                                "-c:a", "pcm_s16le", "-ar", "44100", path});
        // -1 waits without a limit; the default of 30 seconds could give up on a long sound while
        // ffmpeg is still writing.
        ffmpeg.waitForFinished(-1);
    }
    return path;
}

// This is the highest resident size the process has had so far, which Linux gives in kilobytes. It
// never falls, so a difference shows only growth beyond every earlier peak.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Registered first, so that no other benchmark has already raised the peak and hidden what this
// read adds.
void BM_SoundWavRead(benchmark::State& state) {
    const QString path = sound(hourMinutes());
    const long before = peakKilobytes();
    for (auto _ : state) benchmark::DoNotOptimize(SoundWav::readNow(path).peaks.size());
    state.counters["added_peak_kB"] = double(peakKilobytes() - before);
}
BENCHMARK(BM_SoundWavRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PlainSequentialRead(benchmark::State& state) {
    const QString path = sound(hourMinutes());
    // 262,144 bytes, which is 65,536 stereo frames at a time.
    QByteArray block(65536 * 4, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        qint64 total = 0;
        // At the end of the file read gives 0, which ends the loop. An error gives -1, which
        // counts as true here and needs the break.
        while (const qint64 got = file.read(block.data(), block.size())) {
            if (got < 0) break;
            total += got;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Read once and kept for the run. The caller asks for it ahead of its timed loop, so the reading
// is not part of the painting time.
const SoundWav& hour() {
    static const SoundWav wav = SoundWav::readNow(sound(hourMinutes()));
    return wav;
}

void BM_PaintWaveformAndOverview(benchmark::State& state) {
    const SoundWav& wav = hour();
    QImage wave(1000, 160, QImage::Format_ARGB32_Premultiplied);
    QImage strip(1000, 40, QImage::Format_ARGB32_Premultiplied);
    // Ten minutes, starting a third of the way in: for an hour that is 1,200,000 to 1,800,000 ms.
    const MsRange view{wav.lengthMs / 3, wav.lengthMs / 3 + 600000};
    const SoundWavePainter main{Qt::white, Qt::red, wav.peaks, view.start + 1000, QColor(0, 0, 255, 56),
                                MsRange{view.start + 5000, view.start + 90000}, view, Qt::blue, std::nullopt};
    // The strip uses the same peaks and colours but spans the whole sound, with the main view's
    // range as its window.
    SoundWavePainter overview = main;
    overview.view = {0, wav.lengthMs};
    overview.window = view;
    for (auto _ : state) {
        // Both painters are active together, which Qt allows because each has an image of its own.
        QPainter a(&wave);
        main.paint(a, wave.size());
        QPainter b(&strip);
        overview.paint(b, strip.size());
    }
}
BENCHMARK(BM_PaintWaveformAndOverview)->Unit(benchmark::kMillisecond);

void BM_ThousandPlainLines(benchmark::State& state) {
    QImage wave(1000, 160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&wave);
        painter.setPen(QPen(Qt::blue, 1));
        // One line per pixel column on an image as large as the waveform's; the added 0.5 puts it
        // in the middle of the column.
        for (int x = 0; x < 1000; ++x) painter.drawLine(QLineF(x + 0.5, 20, x + 0.5, 140));
    }
}
BENCHMARK(BM_ThousandPlainLines)->Unit(benchmark::kMillisecond);

void BM_EditStep(benchmark::State& state) {
    const int minutes = int(state.range(0));
    const QString path = sound(minutes);
    // The step below works on the range from a third to a half of this length, for 60 minutes from
    // 1,200,000 to 1,800,000 ms.
    const qint64 length = qint64(minutes) * 60000;
    const QString out = folder().filePath(QStringLiteral("step.wav"));
    for (auto _ : state)
        waitForTask(runAudioGraph({path}, soundGraph(SoundSteps::remove(length / 3, length / 2), "stereo", length), out));
}
BENCHMARK(BM_EditStep)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Kept outside the benchmark because main prints it after the run, when the folder itself has been
// removed.
struct WorkFolder {
    double gigabytes = 0;
    double wholeStatesGigabytes = 0;  // 30 states each kept whole
    // Counted from the history after the last push, not assumed to be 30.
    int states = 0;
};
std::map<int, WorkFolder> workFolders;

// Adds up the lengths of the files directly in the folder and does not go into subfolders.
qint64 folderBytes(const QString& path) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files)) bytes += file.size();
    return bytes;
}

// 29 steps after the opened copy, each silencing a part of the last state, through the editor's
// own history of states; the folder is measured once the last is kept.
void BM_WorkFolderAfter30States(benchmark::State& state) {
    const int minutes = int(state.range(0));
    const qint64 length = qint64(minutes) * 60000;
    for (auto _ : state) {
        const QString work = folder().filePath(QStringLiteral("work-%1").arg(minutes));
        QDir().mkpath(work);
        SoundHistory history;
        history.setFolder(work);
        // The name must be one that does not exist yet, as QFile::copy does not overwrite a file.
        const QString start = history.fresh(QStringLiteral("step"));
        QFile::copy(sound(minutes), start);
        history.begin(start, true, std::nullopt);
        // Starts at 1 because the opened copy is already the first state: 1 + 29 = 30.
        for (int i = 1; i < 30; ++i) {
            const QString out = history.fresh(QStringLiteral("step"));
            // The silenced parts do not overlap and stay inside the sound. For 60 minutes they
            // start about 116 s apart and last 36 s; the last one runs from 3,367,741 to 3,403,741
            // ms.
            const qint64 at = length * i / 31;
            waitForTask(runAudioGraph({history.currentWav()},
                                      soundGraph(SoundSteps::silence(at, at + length / 100), "stereo", length), out));
            // The push has to come before the next pass, which takes its input from currentWav.
            history.push(out);
        }
        // Measured before the history is removed, with the last state already kept. For 60
        // minutes, 30 whole states would be 30 × 635 MB, about 19 GB.
        workFolders[minutes] = {double(folderBytes(work)) / 1e9, double(QFileInfo(start).size()) * 30 / 1e9,
                                int(history.states().size())};
        history.remove();
    }
    state.counters["work_folder_GB"] = workFolders[minutes].gigabytes;
    state.counters["states_kept"] = workFolders[minutes].states;
}
BENCHMARK(BM_WorkFolderAfter30States)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PlainFFmpegCopy(benchmark::State& state) {
    const QString path = sound(int(state.range(0)));
    const QString out = folder().filePath(QStringLiteral("copy.wav"));
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", path, "-c:a", "pcm_s16le", "-ar", "44100", out});
        ffmpeg.waitForFinished(-1);
    }
}
BENCHMARK(BM_PlainFFmpegCopy)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);


// Stays at -1 if the preview benchmark did not run, for example because of a filter, and main then
// prints no line about it.
double openPreviewAddedMegabytes = -1;

void BM_OpenPreview(benchmark::State& state) {
    const QString path = sound(hourMinutes());
    SoundEngine engine(SoundEngine::Output::silent);
    // The engine is started ahead of the timed loop, so its start counts neither as time nor as
    // added memory.
    waitForTask(engine.init());
    for (auto _ : state) {
        // Anonymous memory leaves out pages mapped from a file but would include a copy of the
        // samples. It is the present amount and not a peak, so earlier benchmarks cannot hide the
        // growth.
        const long before = processStatusKilobytes("RssAnon");
        const SoundEngine::Handle source = waitForTask(engine.load(path));
        engine.activatePitchFilter(source);
        const SoundWav wav = SoundWav::readNow(path);
        benchmark::DoNotOptimize(wav.peaks.size());
        // Taken while both the engine's source and the peaks are still held; after the free below,
        // part of what is measured could be gone.
        openPreviewAddedMegabytes = double(processStatusKilobytes("RssAnon") - before) / 1024;
        engine.free(source);
    }
    state.counters["added_RssAnon_MB"] = openPreviewAddedMegabytes;
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Prints nothing if either name was not measured, as happens when a filter picks only some
// benchmarks. The stored nanoseconds are turned into seconds for printRatio.
void ratio(const RatioReporter& r, const char* what, const std::string& slow, const std::string& floor) {
    const auto a = r.nanoseconds.find(slow), b = r.nanoseconds.find(floor);
    if (a != r.nanoseconds.end() && b != r.nanoseconds.end())
        velto::printRatio(what, a->second / 1e9, floor, b->second / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Has to come before the QApplication, which settles its display platform when it is built.
    velto::offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library adds "/iterations:2" and "/real_time" to the name because of Iterations(2) and
    // UseRealTime(). Changing either at the registration makes this lookup find nothing.
    ratio(reporter, "peaks of the hour", "BM_SoundWavRead/iterations:2/real_time", "BM_PlainSequentialRead/iterations:2/real_time");
    // These two are registered with neither setting, so their names have no suffix.
    ratio(reporter, "waveform and overview", "BM_PaintWaveformAndOverview", "BM_ThousandPlainLines");
    // The argument comes before the other suffixes, as in "BM_EditStep/10/iterations:1/real_time".
    // The list has to agree with the Arg values of both benchmarks.
    for (const char* minutes : {"1", "10", "60"})
        ratio(reporter, (std::string("one step on ") + minutes + " min").c_str(),
              std::string("BM_EditStep/") + minutes + "/iterations:1/real_time",
              std::string("BM_PlainFFmpegCopy/") + minutes + "/iterations:1/real_time");
    // Goes through the lengths in rising order, as the map is sorted by minutes. The undos are one
    // fewer than the states, because the current state is not an undo.
    for (const auto& [minutes, work] : workFolders)
        std::printf("the work folder after 30 states of %d min: %.2f GB, %d states kept (%d undos); 30 whole states: %.2f GB "
                    "(goal: within 4 GiB and one state)\n",
                    minutes, work.gigabytes, work.states, work.states - 1, work.wholeStatesGigabytes);
    if (openPreviewAddedMegabytes >= 0) {
        // Counted in units of 1,048,576 bytes like the memory figure beside it, so a full hour
        // shows as about 606 MB, not 635.
        const double fileMegabytes = double(QFileInfo(sound(hourMinutes())).size()) / (1024 * 1024);
        std::printf("opening the preview of %d min: %.1f MB of anonymous memory, %.3f times the file's %.0f MB "
                    "(goal: under 64 MB)\n",
                    hourMinutes(), openPreviewAddedMegabytes, openPreviewAddedMegabytes / fileMegabytes, fileMegabytes);
    }
    benchmark::Shutdown();
}
