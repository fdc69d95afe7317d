// The Yourself page's System Messages log of 5,000 lines, a sign-in each 40 minutes with its
// device: opening the page to its first painted frame, against painting 5,000 plain rows of a
// list view in the same run (goal: the log's first frame within 100 ms). The engine is the
// app's, signed out, filled in memory. Run by hand: `build/bench/yourself_log_bench`.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/chats/yourself_thread_page.h"
#include "toolkit_core/src/tasks.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kLines = 5000;

void fillLog() {
    VeltoChat& engine = VeltoChat::instance();
    engine.yourself();
    for (int i = 1; i <= kLines; ++i) {
        ChatLine line;
        line.id = QStringLiteral("sys-%1").arg(i);
        line.text = QStringLiteral("New sign-in on Windows, number %1").arg(i);
        line.serverId = i;
        line.at = Timestamp::fromMillis(1704067200000 + qint64(i) * 40 * 60000);
        line.fromMe = true;
        line.threads = {ChatThread::system};
        line.editExtras().system = Json::parse(R"({"deviceName": "Office laptop"})");
        engine.addLine(QStringLiteral("self"), line);
    }
}

QTemporaryDir& dir() {
    static QTemporaryDir made;
    return made;
}

IterationTimes logSeconds;
IterationTimes plainRowsSeconds;

void logToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        YourselfThreadPage page(ChatThread::system);
        page.resize(420, 900);
        state.SetIterationTime(logSeconds.add(paintedAfter(page, started)));
    }
}
BENCHMARK(logToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void plainRowsToFirstFrame(benchmark::State& state) {
    QStringList rows;
    for (int i = 1; i <= kLines; ++i) rows << QStringLiteral("New sign-in on Windows, number %1").arg(i);
    for (auto _ : state) {
        state.SetIterationTime(plainRowsSeconds.add(plainListToFirstFrame(rows)));
    }
}
BENCHMARK(plainRowsToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The engine's store lives in a folder of the run's own, and its reading back (of nothing)
    // ends before the log is filled in, so it replaces none of it.
    qputenv("VELTO_HOME", dir().path().toLocal8Bit());
    waitForTask(VeltoChat::instance().start());
    fillLog();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\na log of %d lines to its first frame: %.1f ms; %d plain rows: %.1f ms\n", kLines, logSeconds.mean() * 1000, kLines,
                plainRowsSeconds.mean() * 1000);
    std::printf("log / goal 100 ms = %.2f\n", logSeconds.mean() * 10);
    printRatio("the log's first frame", logSeconds.mean(), "a list view of as many uniform plain rows", plainRowsSeconds.mean());
    return 0;
}
