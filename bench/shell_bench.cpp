// Measures the real program's start against a real empty Qt window (bench/empty_window.cpp, a
// program of Qt Widgets alone), started by turns in the same run: the time from the process
// start to the first painted frame (goal: within 1.3 times the empty window's) and the memory
// once idle, resident (RSS) and proportional (PSS, shared pages counted by their share), read
// from /proc/PID/smaps_rollup, signed out (goal: PSS within 2.5 times the empty window's) and
// signed in over a stored chat history of 100,000 lines, with the count of shared libraries each
// has mapped by then. Run by hand under a display, with a
// session bus as on a desktop: `xvfb-run -a dbus-run-session build/bench/shell_bench`.
//
// Signed in, the home is built by this program itself in a process of its own (the --home
// child), as the host builds it, over the chat engine of a stored account: the real program
// would need a secret store holding the device's keys.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_home.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/host_window.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

using namespace velto;

namespace {

constexpr double frameGoalMs = 300;
constexpr double frameGoalOverEmpty = 1.3;
constexpr double signedOutPssGoalOverEmpty = 2.5;
constexpr int rounds = 9;
constexpr int chats = 200;
constexpr int linesPerChat = 500;
// How long a program runs on after its first frame before its memory is read: the work put
// off until after the first frame has run by then (the transcription model waits 3 s).
constexpr int idleMs = 4500;

const char* const homeFlag = "--home";

QString& benchProgram() {
    static QString path;
    return path;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString storePath() { return QDir(folder().path()).filePath(QStringLiteral("velto_chat.json")); }

std::unique_ptr<VeltoChat> engineOn(const QString& path) {
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QStringLiteral("token"), QString()}); };
    setup.storePath = path;
    // Nobody answers there: the home waits its longest for a first sync that never comes.
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), std::chrono::seconds(1));
    return std::make_unique<VeltoChat>(std::move(setup));
}

// The store of 100,000 lines in 200 chats, written once for the run.
void writeStore() {
    auto chat = engineOn(storePath());
    for (int c = 0; c < chats; ++c) {
        const qint64 friendId = 1000 + c;
        chat->conversationWith(friendId);
        std::vector<ChatLine> lines;
        lines.reserve(linesPerChat);
        for (int i = 0; i < linesPerChat; ++i) {
            ChatLine line;
            const qint64 serverId = qint64(c) * linesPerChat + i + 1;
            line.fromMe = i % 3 == 0;
            line.id = (line.fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(serverId);
            line.text = QStringLiteral("A chat line of an ordinary length, number %1 of this chat").arg(i);
            line.at = Timestamp::fromMillis(1704067200000 + serverId * 1000);
            line.serverId = serverId;
            line.readAt = line.at.plusSeconds(30);
            lines.push_back(line);
        }
        chat->updateConversation(Conversation::keyFor(friendId), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    }
    waitForTask(chat->store().keepNow());
}

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What the allocator holds for the program and what it keeps free, over all its arenas: the
// part of the resident memory that is the program's own data, and the part that is holes left
// by freed allocations. On the error channel, which the bench passes on.
void sayHeap() {
    const struct mallinfo2 info = mallinfo2();
    std::fprintf(stderr, "heap: in use %.1f MB (of it mapped apart %.1f MB), free but held %.1f MB\n",
                 double(info.uordblks + info.hblkhd) / 1048576.0, double(info.hblkhd) / 1048576.0,
                 double(info.fordblks) / 1048576.0);
}

// The signed-in child: the home over the stored chats in the host's main window; "first frame"
// once it is painted, and "idle" once it has waited out its first sync and an idle while.
int homeChild(int argc, char** argv) {
    QApplication app(argc, argv);
    auto chat = engineOn(QString::fromLocal8Bit(argv[2]));
    // Told first, before the work the program itself puts off until after the first frame.
    AppLifecycle::instance().afterFirstFrame([&chat] {
        say("first frame");
        QTimer::singleShot(idleMs + int(ZavevidHome::firstSyncWait.count()) * 1000, [&chat] {
            if (chat->conversations().size() != chats) say("error: the store did not load");
            sayHeap();
            say("idle");
        });
    });
    QMainWindow window;
    window.setObjectName(QLatin1String(kHostWindowName));
    window.setWindowTitle(QStringLiteral("Velto One"));
    window.setGeometry(10, 10, 1280, 720);
    VeltoOne::hooks.appName = QStringLiteral("Velto One");
    VeltoOneApp::installThemes();
    // Beside the store, in the bench's folder: a child ended by the bench leaves nothing of its own.
    Preferences prefs(QFileInfo(QString::fromLocal8Bit(argv[2])).dir().filePath(QStringLiteral("preferences.json")));
    window.setCentralWidget(new ZavevidHome(*chat, prefs));
    window.show();
    return app.exec();
}

struct Memory {
    double rssMb = 0;
    double pssMb = 0;
    double privateMb = 0;
    // Shared libraries mapped: each one the program loads at start costs it time and memory.
    int libraries = 0;
};

// The whole process's resident and proportional memory, from the kernel's sum over its maps, and
// the part of it no other process shares: PSS moves with what else runs on the machine and
// maps the same libraries, the private part does not.
Memory memoryOf(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!rollup.open(QIODevice::ReadOnly)) return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2) continue;
        if (words[0] == "Rss:") memory.rssMb = words[1].toDouble() / 1024.0;
        else if (words[0] == "Pss:") memory.pssMb = words[1].toDouble() / 1024.0;
        else if (words[0] == "Private_Clean:" || words[0] == "Private_Dirty:") memory.privateMb += words[1].toDouble() / 1024.0;
    }
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return memory;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray file = line.simplified().split(' ').last();
        if (file.contains(".so")) files.insert(file);
    }
    memory.libraries = int(files.size());
    return memory;
}

struct Run {
    bool idle = false;  // reached its first frame and then idle: its figures are whole
    double frameMs = 0;
    Memory memory;
};

// Starts `program`, times it to its "first frame" line, reads its memory once it is idle (an
// idle while after the frame, or its own "idle" line when it says one) and ends it.
Run runProgram(const QString& program, const QStringList& arguments, bool saysIdle) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTO_HOME"), QDir(folder().path()).filePath(QStringLiteral("program home")));
    environment.insert(QStringLiteral("VELTO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("VELTO_SAY_FIRST_FRAME"), QStringLiteral("1"));
    // Without a session bus D-Bus would launch one for the display, a daemon beside the timed
    // start that leaves its address file in the user's home; an address where nothing listens
    // fails at once instead, as the program does on a desktop without a secret store.
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + QDir(folder().path()).filePath(QStringLiteral("no bus")));
    }
    process.setProcessEnvironment(environment);
    QElapsedTimer started;
    started.start();
    process.start(program, arguments);
    Run run;
    QElapsedTimer sinceFrame;
    bool idle = false;
    while (!idle && process.state() != QProcess::NotRunning) {
        const int wait = run.frameMs > 0 && !saysIdle ? std::max(0, idleMs - int(sinceFrame.elapsed())) : 30000;
        if (!process.canReadLine() && !process.waitForReadyRead(wait)) {
            idle = run.frameMs > 0 && !saysIdle && sinceFrame.elapsed() >= idleMs;
            if (!idle) break;
        }
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "first frame") {
                run.frameMs = double(started.nsecsElapsed()) / 1e6;
                sinceFrame.start();
            } else if (line == "idle") {
                idle = true;
            } else if (line.startsWith("error")) {
                std::fprintf(stderr, "%s\n", line.constData());
            }
        }
    }
    run.idle = idle;
    if (idle) run.memory = memoryOf(process.processId());
    else std::fprintf(stderr, "%s ended or went quiet before it was idle\n", qPrintable(program));
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
    process.waitForFinished(10000);
    return run;
}

struct Figures {
    std::vector<double> frameMs, rssMb, pssMb, privateMb, libraries;
    int failed = 0;
    // A run that did not get to idle counts as failed and gives no figures.
    void add(const Run& run) {
        if (!run.idle) {
            ++failed;
            return;
        }
        frameMs.push_back(run.frameMs);
        rssMb.push_back(run.memory.rssMb);
        pssMb.push_back(run.memory.pssMb);
        privateMb.push_back(run.memory.privateMb);
        libraries.push_back(run.memory.libraries);
    }
};

Figures emptyWindow, signedOut, signedIn;

// The two programs start by turns, the empty window and then the real program, so both see the
// same load on a shared machine; one after the other in two rounds, a change of load between
// the rounds moved the ratio more than the program did.
void signedOutByTurns(benchmark::State& state) {
    for (auto _ : state) {
        const Run empty = runProgram(QStringLiteral(VELTO_EMPTY_WINDOW_PROGRAM), {QStringLiteral("--say-first-frame")}, false);
        emptyWindow.add(empty);
        const Run program = runProgram(QStringLiteral(VELTO_HOST_PROGRAM), {}, false);
        signedOut.add(program);
        state.SetIterationTime(program.frameMs / 1000);
        state.counters["empty_window_ms"] = empty.frameMs;
        state.counters["pss_mb"] = program.memory.pssMb;
    }
}
BENCHMARK(signedOutByTurns)->UseManualTime()->Iterations(rounds)->Unit(benchmark::kMillisecond);

void signedInOver100000Lines(benchmark::State& state) {
    for (auto _ : state) {
        const Run run = runProgram(benchProgram(), {QLatin1String(homeFlag), storePath()}, true);
        signedIn.add(run);
        state.SetIterationTime(run.frameMs / 1000);
        state.counters["pss_mb"] = run.memory.pssMb;
    }
}
BENCHMARK(signedInOver100000Lines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void printAgainstEmptyWindow(const char* what, const Figures& figures, const Figures& empty) {
    const double frame = medianOf(figures.frameMs), floorFrame = medianOf(empty.frameMs);
    const double rss = medianOf(figures.rssMb), floorRss = medianOf(empty.rssMb);
    const double pss = medianOf(figures.pssMb), floorPss = medianOf(empty.pssMb);
    const double own = medianOf(figures.privateMb), floorOwn = medianOf(empty.privateMb);
    std::printf("%s: first frame %.0f ms, RSS %.1f MB, PSS %.1f MB, private %.1f MB; the empty window: %.0f ms, "
                "%.1f MB, %.1f MB, %.1f MB\n",
                what, frame, rss, pss, own, floorFrame, floorRss, floorPss, floorOwn);
    std::printf("  ratio of our time to the empty window's first frame: %.2f\n", frame / floorFrame);
    std::printf("  ratio of our RSS to the empty window's: %.2f\n", rss / floorRss);
    std::printf("  ratio of our PSS to the empty window's: %.2f\n", pss / floorPss);
    std::printf("  ratio of our private memory to the empty window's: %.2f\n", own / floorOwn);
    std::printf("  shared libraries mapped: %.0f; the empty window's: %.0f\n", medianOf(figures.libraries),
                medianOf(empty.libraries));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QByteArray(argv[1]) == homeFlag) return homeChild(argc, argv);
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchProgram() = QCoreApplication::applicationFilePath();
    writeStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmedians of %d runs by turns with the empty window\n", rounds);
    printAgainstEmptyWindow("the program signed out", signedOut, emptyWindow);
    printAgainstEmptyWindow("the home signed in over 100,000 lines", signedIn, emptyWindow);
    const double frame = medianOf(signedOut.frameMs);
    std::printf("goals: signed-out first frame %.0f ms / %.0f ms = %.2f, over the empty window %.2f (goal %.1f); "
                "signed-out PSS over the empty window %.2f (goal %.1f)\n",
                frame, frameGoalMs, frame / frameGoalMs, frame / medianOf(emptyWindow.frameMs), frameGoalOverEmpty,
                medianOf(signedOut.pssMb) / medianOf(emptyWindow.pssMb), signedOutPssGoalOverEmpty);
    const int failed = emptyWindow.failed + signedOut.failed + signedIn.failed;
    if (failed > 0) std::printf("%d runs did not get to idle (see above)\n", failed);
    return failed > 0 ? 1 : 0;
}
