// Measures the app shell against an empty Qt window started the same way in the same run:
// the time from the process start to the first painted frame of the root screen (goal: under
// 300 ms, and within 1.3 times the empty window's), and the idle memory of the signed-in home
// over a stored chat history of 100,000 lines (goal: under 150 MB, and within 2 times the empty
// window's). Each figure is printed as a ratio to its goal, and beside the empty window's
// figure, which is the floor. Run by hand under a display:
// `xvfb-run -a build/bench/shell_bench`.
//
// The program is its own subject: started with one of the child flags it opens that window in
// a process of its own and reports on standard output.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "host/src/early_fonts.h"
#include "one/src/host_window.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "one/src/zavevid_home.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

using namespace velto;

namespace {

constexpr double frameGoalMs = 300;
constexpr double memoryGoalMb = 150;
constexpr double frameGoalOverEmpty = 1.3;
constexpr double memoryGoalOverEmpty = 2;
constexpr int chats = 200;
constexpr int linesPerChat = 500;
constexpr int idleMs = 1500;

const char* const emptyWindowFlag = "--empty-window";
const char* const rootScreenFlag = "--root-screen";
const char* const homeFlag = "--home";

QString& program() {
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
    waitForTask(chat->keepNow());
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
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

// A child: "frame" once the first frame is painted, then after an idle while "rss <MB>", then it ends.
int child(int argc, char** argv) {
    const QByteArray mode = argv[1];
    // The root screen starts as the host program starts it; the empty window stays a plain Qt
    // window, the floor of both figures.
    if (mode == rootScreenFlag) startup::startReadingFonts();
    QApplication app(argc, argv);
    std::unique_ptr<VeltoChat> chat;
    // Told first, before the work the program itself puts off until after the first frame.
    AppLifecycle::instance().afterFirstFrame([&chat] {
        say("frame");
        const int idle = chat ? idleMs + int(ZavevidHome::firstSyncWait.count()) * 1000 : idleMs;
        QTimer::singleShot(idle, [&chat] {
            if (chat && chat->conversations().size() != chats) say("error: the store did not load");
            say("rss " + QByteArray::number(residentMb(), 'f', 1));
            sayHeap();
            QCoreApplication::quit();
        });
    });
    // The host's main window, as the host program makes it.
    QMainWindow window;
    window.setObjectName(QLatin1String(kHostWindowName));
    window.setWindowTitle(QStringLiteral("Velto One"));
    window.resize(1280, 720);
    std::unique_ptr<Preferences> prefs;
    if (mode == emptyWindowFlag) {
        window.setCentralWidget(new QWidget);
    } else if (mode == rootScreenFlag) {
        VeltoOne::hooks.appName = QStringLiteral("Velto One");
        runVeltoOne();
    } else if (mode == homeFlag && argc > 2) {
        VeltoOne::hooks.appName = QStringLiteral("Velto One");
        VeltoOneApp::installThemes();
        chat = engineOn(QString::fromLocal8Bit(argv[2]));
        prefs = std::make_unique<Preferences>(QDir(folder().path()).filePath(QStringLiteral("preferences.json")));
        window.setCentralWidget(new ZavevidHome(*chat, *prefs));
    } else {
        return 2;
    }
    window.show();
    return app.exec();
}

struct Run {
    double frameMs = 0;
    double rssMb = 0;
};

Run runChild(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTO_HOME"), folder().path());
    environment.insert(QStringLiteral("VELTO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    process.setProcessEnvironment(environment);
    QElapsedTimer started;
    started.start();
    process.start(program(), arguments);
    Run run;
    while (process.state() != QProcess::NotRunning || process.canReadLine()) {
        if (!process.canReadLine() && !process.waitForReadyRead(30000)) break;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "frame") run.frameMs = started.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss ")) run.rssMb = line.mid(4).toDouble();
            else if (line.startsWith("error")) std::fprintf(stderr, "%s\n", line.constData());
        }
    }
    process.waitForFinished(30000);
    return run;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<double> emptyFrames, rootFrames;
double emptyMemory = 0, homeMemory = 0;

// The two windows start by turns, an empty window and then the root screen, so both see the
// same load on a shared machine; one after the other in two rounds, a change of load between
// the rounds moved the ratio more than the program did.
void firstFramesByTurns(benchmark::State& state) {
    for (auto _ : state) {
        const Run empty = runChild({emptyWindowFlag});
        emptyFrames.push_back(empty.frameMs);
        emptyMemory = empty.rssMb;
        const Run root = runChild({rootScreenFlag});
        rootFrames.push_back(root.frameMs);
        state.SetIterationTime(root.frameMs / 1000);
        state.counters["empty_window_ms"] = empty.frameMs;
    }
}
BENCHMARK(firstFramesByTurns)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void idleHomeOver100000Lines(benchmark::State& state) {
    for (auto _ : state) {
        const Run run = runChild({homeFlag, storePath()});
        homeMemory = run.rssMb;
        state.SetIterationTime(run.frameMs / 1000);
        state.counters["rss_mb"] = run.rssMb;
    }
}
BENCHMARK(idleHomeOver100000Lines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const QByteArray flag = argv[1];
        if (flag == emptyWindowFlag || flag == rootScreenFlag || flag == homeFlag) return child(argc, argv);
    }
    QCoreApplication app(argc, argv);
    program() = QCoreApplication::applicationFilePath();
    writeStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double empty = medianOf(emptyFrames);
    const double root = medianOf(rootFrames);
    std::printf("\nfirst frame: root screen %.0f ms, empty window %.0f ms; root screen / goal %.0f ms = %.2f, "
                "empty window / goal = %.2f, root screen / empty window = %.2f\n",
                root, empty, frameGoalMs, root / frameGoalMs, empty / frameGoalMs, root / empty);
    std::printf("idle memory: home over 100,000 lines %.1f MB, empty window %.1f MB; home / goal %.0f MB = %.2f, "
                "empty window / goal = %.2f, home / empty window = %.2f\n",
                homeMemory, emptyMemory, memoryGoalMb, homeMemory / memoryGoalMb, emptyMemory / memoryGoalMb,
                homeMemory / emptyMemory);
    std::printf("root screen / empty window = %.2f (goal %.1f); home / empty window = %.2f (goal %.1f)\n", root / empty,
                frameGoalOverEmpty, homeMemory / emptyMemory, memoryGoalOverEmpty);
    return 0;
}
