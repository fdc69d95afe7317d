// Measures the sound road: one hour of 48 kHz mono PCM through the recording tap in chunks of
// 100 ms (WAV writing, the 16 kHz copy, the level) against appending the same bytes to a file
// in the same run, with the longest chunk (target: none holds the UI loop 1 ms); 60 s of
// espeak-ng speech written down by the on-device English model, as a share of the sound's
// length (target: well under 1) with the UI loop's longest stall meanwhile (target: under
// 16 ms); the processor time of a run of the English model on a 30 s piece and on the card's
// 5 s test against the bare decode of the same sound (target: at most 1.15 times it); and the
// first "Dictate", whose start and stop calls and the loop's longest stall while the model
// loads beside it stay under 16 ms. Beside each longest hold it prints the same measure of the
// bare floor in the same run: the longest single append of the plain file, and the longest
// stall of an idle loop as long as the model's run, which on a loaded machine is the
// scheduler's share, not ours. It fails (exit code 1) when a target is missed.
#include "bench_support.h"

#include "live_transcriber/src/live_transcriber.h"

#include "platform/src/preferences.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/live_transcript_feed.h"
#include "sound_recorder/src/mic_recording.h"
#include "tests/support/spoken_sound.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/pocketsphinx_runner.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/whisper_transcriber.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

using namespace velto;

namespace {

constexpr int chunkSamples = 4800;             // 100 ms at 48 kHz
constexpr int chunksInAnHour = 36000;

double tapSeconds = 0;
double appendSeconds = 0;
double longestChunkMs = 0;
double longestAppendMs = 0;
double idleStallMs = 0;
double modelShare = 0;
double modelStallMs = 0;

// Takes the 16 kHz copy and drops it, so the tap's own work is what is timed.
class DroppingFeed : public LiveTranscriptFeed {
public:
    QCoro::Task<bool> begin() override { co_return true; }
    void add(const QByteArray& pcm) override { bytes += pcm.size(); }
    void finish() override {}
    void cancel() override {}
    QCoro::Task<QString> keep(QString wavPath) override { co_return wavPath; }
    qint64 bytes = 0;
};

QByteArray toneChunk() {
    QByteArray bytes(chunkSamples * 2, '\0');
    for (int i = 0; i < chunkSamples; ++i)
        qToLittleEndian(qint16(12000 * std::sin(2 * M_PI * 440 * i / 48000.0)), bytes.data() + i * 2);
    return bytes;
}

void appendOnly(benchmark::State& state) {
    const QByteArray chunk = toneChunk();
    for (auto _ : state) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("plain.raw")));
        file.open(QIODevice::WriteOnly);
        QElapsedTimer took;
        took.start();
        QElapsedTimer one;
        for (int i = 0; i < chunksInAnHour; ++i) {
            one.start();
            file.write(chunk);
            longestAppendMs = std::max(longestAppendMs, one.nsecsElapsed() / 1e6);
        }
        file.close();
        appendSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(appendSeconds);
    }
}
BENCHMARK(appendOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void tap(benchmark::State& state) {
    const QByteArray chunk = toneChunk();
    for (auto _ : state) {
        QTemporaryDir dir;
        FakeAudioRecorders recorders;
        DroppingFeed feed;
        auto recording = MicRecording::make(&feed);
        waitForTask(recording->start(dir.filePath(QStringLiteral("hour.m4a")), {}));
        FakeAudioRecorder* recorder = recorders.last();
        QElapsedTimer took;
        took.start();
        QElapsedTimer one;
        for (int i = 0; i < chunksInAnHour; ++i) {
            one.start();
            recorder->deliver(chunk);
            longestChunkMs = std::max(longestChunkMs, one.nsecsElapsed() / 1e6);
        }
        waitForTask(recording->stop());
        tapSeconds = took.nsecsElapsed() / 1e9;
        state.SetIterationTime(tapSeconds);
    }
}
BENCHMARK(tap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void englishModel(benchmark::State& state) {
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("minute.wav"));
    const QString sentence = QStringLiteral(
        "the weather today is cold and windy with rain in the morning and sun in the afternoon. ");
    if (!velto::testing::speak(sentence.repeated(12), speech)) {
        state.SkipWithError("espeak-ng is missing");
        return;
    }
    QFile file(speech);
    const double length = (file.size() - 44) / (22050.0 * 2);
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    TranscriptionSettings settings(prefs);
    WhisperTranscriber english(settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder});
    for (auto _ : state) {
        const LoopTiming timing = timedOnTheLoop([&] { waitForTask(english.transcribe(speech)); });
        modelShare = timing.seconds / length;
        modelStallMs = timing.longestStallMs;
        state.SetIterationTime(timing.seconds);
        // The floor: the loop with nothing to do for as long.
        const auto idle = std::chrono::milliseconds(qint64(timing.seconds * 1000));
        idleStallMs = timedOnTheLoop([&] { waitForTask(delay(idle)); }).longestStallMs;
    }
    std::printf("spoken sound: %.1f s\n", length);
}
BENCHMARK(englishModel)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A run of the English model against the bare decode of the same sound, for a 30 s piece of a
// long recording and for the card's 5 s test.
struct RunCost {
    const char* name;
    int seconds;
    RunTimes run;
    RunTimes decode;
    bool answered = true;  // a run that read nothing would look cheap
};
RunCost runCosts[] = {{"a 30 s piece", 30, {}, {}}, {"the card's 5 s test", 5, {}, {}}};
constexpr double runCostGoal = 1.15;

// espeak-ng's `sentence` as the runner is handed it, 16 kHz mono, cut or padded with silence to
// `seconds`; false without espeak-ng or ffmpeg.
bool speak16k(const QString& sentence, int seconds, const QString& wavPath) {
    const QString spoken = wavPath + QStringLiteral(".spoken.wav");
    if (!velto::testing::speak(sentence, spoken)) return false;
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-i"), spoken, QStringLiteral("-af"), QStringLiteral("apad"),
                  QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-ar"), QStringLiteral("16000"),
                  QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                  wavPath});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The process's processor time: what a run costs, which other work on a busy machine changes far
// less than the time on the clock.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The floor: the decoder reading the samples and nothing else, a second at a time as the runner
// feeds it. The normalisation is set from the sound's start beforehand, untimed: how fast the
// decoder searches hangs on it, and the run sets the same.
double bareDecodeSeconds(SphinxDecoder& decoder, const QByteArray& pcm) {
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    decoder.normaliseFrom(samples, std::min<qsizetype>(count, 10 * SphinxDecoder::sampleRate));
    const double start = processorSeconds();
    decoder.startUtterance();
    for (qsizetype at = 0; at < count; at += SphinxDecoder::sampleRate)
        decoder.feed(samples + at, std::min<qsizetype>(SphinxDecoder::sampleRate, count - at));
    decoder.endUtterance();
    benchmark::DoNotOptimize(decoder.hypothesis());
    return processorSeconds() - start;
}

void englishModelRun(benchmark::State& state) {
    RunCost& cost = runCosts[state.range(0)];
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("piece.wav"));
    const QString sentence = QStringLiteral(
        "the weather today is cold and windy with rain in the morning and sun in the afternoon. ");
    if (!speak16k(sentence.repeated(cost.seconds / 5 + 1), cost.seconds, wav)) {
        state.SkipWithError("espeak-ng or ffmpeg is missing");
        return;
    }
    std::unique_ptr<SphinxDecoder> bare = SphinxDecoder::load(EnglishModel::folder(), QStringLiteral("bench"));
    if (!bare) {
        state.SkipWithError("the English model is missing");
        return;
    }
    QFile file(wav);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QByteArray pcm = bytes.mid(bytes.indexOf("data") + 8);
    PocketsphinxRunner runner;
    auto runSeconds = [&] {
        const double start = processorSeconds();
        const WhisperRequest request{EnglishModel::folder(), wav, QStringLiteral("en"), false, {}};
        cost.answered = waitForTask(runner.run(request)).has_value() && cost.answered;
        return processorSeconds() - start;
    };
    // The floor decodes on a thread of a pool of one too, as the runner does.
    QThreadPool decoding;
    decoding.setMaxThreadCount(1);
    auto decodeSeconds = [&] {
        return QtConcurrent::run(&decoding, [&] { return bareDecodeSeconds(*bare, pcm); }).result();
    };
    // Both loaded and warm first; then taken in turns, so that a change of load on the machine
    // falls on both alike.
    runSeconds();
    decodeSeconds();
    IterationTimes ours;
    IterationTimes floor;
    for (auto _ : state) {
        state.SetIterationTime(ours.add(runSeconds()));
        floor.add(decodeSeconds());
    }
    cost.run = {ours.mean(), ours.min(), ours.max()};
    cost.decode = {floor.mean(), floor.min(), floor.max()};
}
BENCHMARK(englishModelRun)->Arg(0)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(englishModelRun)->Arg(1)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

double dictateStartMs = 0;
double dictateStopMs = 0;
double dictateStallMs = 0;
double dictateIdleStallMs = 0;

// Runs the UI loop until `done` or `longest` has passed.
void loopUntil(const std::function<bool()>& done, std::chrono::milliseconds longest) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < longest.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The first "Dictate" of a run: the model loads beside the UI loop, so start() and stop() return
// at once and no frame waits for the load or for the end of the utterance. A machine without a
// microphone ends it with the trouble once the model is ready; with one it listens a moment.
void firstDictate(benchmark::State& state) {
    if (!EnglishModel::isPresent(EnglishModel::folder())) {
        state.SkipWithError("the English model is missing");
        return;
    }
    for (auto _ : state) {
        LiveTranscriber live(&EnglishModel::folder);
        bool troubled = false;
        bool ended = false;
        const LoopTiming timing = timedOnTheLoop([&] {
            QElapsedTimer call;
            call.start();
            live.start([&](const QString&, bool final) { ended = ended || final; },
                       [&](LiveTranscriber::Trouble) { troubled = true; });
            dictateStartMs = call.nsecsElapsed() / 1e6;
            loopUntil([&] { return troubled; }, std::chrono::seconds(3));
            call.restart();
            live.stop();
            dictateStopMs = call.nsecsElapsed() / 1e6;
            loopUntil([&] { return troubled || ended; }, std::chrono::seconds(10));
        });
        dictateStallMs = timing.longestStallMs;
        state.SetIterationTime(timing.seconds);
        const auto idle = std::chrono::milliseconds(qint64(timing.seconds * 1000));
        dictateIdleStallMs = timedOnTheLoop([&] { waitForTask(delay(idle)); }).longestStallMs;
    }
}
BENCHMARK(firstDictate)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    printRatio("an hour through the tap", tapSeconds, "appending the same bytes to a file", appendSeconds);
    std::printf("longest chunk on the UI loop: %.3f ms (target < 1 ms); longest bare append %.3f ms\n", longestChunkMs,
                longestAppendMs);
    std::printf("English model: %.2f of the sound's length (target well under 1), longest UI loop stall %.1f ms "
                "(target < 16 ms); an idle loop as long stalled %.1f ms\n",
                modelShare, modelStallMs, idleStallMs);
    for (const RunCost& cost : runCosts) {
        printRatio(std::string("processor time of a run of ") + cost.name, cost.run, "decoding its sound alone",
                   cost.decode);
        std::printf("(target <= %.2f)\n", runCostGoal);
    }
    std::printf("first Dictate: start %.1f ms, stop %.1f ms, longest UI loop stall %.1f ms while the model loads "
                "(target < 16 ms each); an idle loop as long stalled %.1f ms\n",
                dictateStartMs, dictateStopMs, dictateStallMs, dictateIdleStallMs);
    bool failed = false;
    if (longestChunkMs >= 1) failed = (std::printf("FAILED: a chunk held the UI loop %.3f ms\n", longestChunkMs), true);
    if (modelShare >= 1) failed = (std::printf("FAILED: the model ran slower than real time\n"), true);
    if (modelStallMs >= 16) failed = (std::printf("FAILED: the UI loop stalled %.1f ms\n", modelStallMs), true);
    for (const RunCost& cost : runCosts) {
        if (!cost.answered)
            failed = (std::printf("FAILED: a run of %s read nothing\n", cost.name), true);
        else if (ratio(cost.run.mean, cost.decode.mean) > runCostGoal)
            failed = (std::printf("FAILED: a run of %s cost more than %.2f times its decode\n", cost.name,
                                  runCostGoal), true);
    }
    if (std::max({dictateStartMs, dictateStopMs, dictateStallMs}) >= 16)
        failed = (std::printf("FAILED: the first Dictate held the UI loop\n"), true);
    return failed ? 1 : 0;
}
