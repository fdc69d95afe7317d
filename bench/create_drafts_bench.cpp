// Measures what a dragged slider in the create studio costs: every change saves the whole
// project and rewrites the whole index. 1,000 consecutive saves of a project with 10 clips and
// 50 overlays go into an index of 200 drafts, the loop turning between saves as it does while
// the member drags. Printed: the UI-thread time per save as a ratio to writing the same
// project's JSON text alone, in the same run, and the number of files the store actually wrote.
// Run by hand: `build/bench/create_drafts_bench`.
#include "bench_support.h"
#include "create/src/create_drafts.h"
#include "media/src/media_drafts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

using namespace velto;

namespace {

constexpr int saves = 1000;
constexpr int otherDrafts = 199;

CreateProject busyProject() {
    CreateProject project(QStringLiteral("d1704067200000"), QStringLiteral("Trip"));
    for (int n = 0; n < 10; ++n) {
        CreateClip clip{.id = project.nextId(), .kind = n % 3 == 0 ? ClipKind::video : ClipKind::photo,
                        .file = QStringLiteral("m17040672000%1.jpg").arg(n, 5, 10, QLatin1Char('0'))};
        clip.trimEnd = 4.5;
        project.clips.push_back(clip);
    }
    for (int n = 0; n < 50; ++n) {
        project.overlays.push_back(CreateOverlay{.id = project.nextId(), .text = QStringLiteral("Words of overlay %1").arg(n),
                                                 .x = 0.3, .y = 0.01 * n, .start = 0.5 * n, .end = 0.5 * n + 2});
    }
    project.title = QStringLiteral("A day at the sea");
    return project;
}

// The drafts folder of the editors' store, counting the files it puts in place (each write
// ends in a rename into the folder).
class WrittenFiles {
public:
    explicit WrittenFiles(const QString& folder) {
        QDir().mkpath(folder);
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_MOVED_TO);
    }
    ~WrittenFiles() { close(fd_); }
    int count() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    int count_ = 0;
};

struct Scene {
    QTemporaryDir home;
    MediaDrafts store{home.path()};
    CreateDrafts drafts{store, home.path()};
    CreateProject project = busyProject();
    std::unique_ptr<WrittenFiles> written;

    Scene() {
        waitForTask(drafts.load());
        for (int n = 0; n < otherDrafts; ++n) {
            CreateProject other(QStringLiteral("d%1").arg(1704000000000 + n), QStringLiteral("Draft %1").arg(n + 1));
            other.clips = {CreateClip{.id = QStringLiteral("c"), .kind = ClipKind::photo, .file = QStringLiteral("m1.jpg")}};
            waitForTask(drafts.save(other, {.folder = QStringLiteral("/s/create_drafts/") + other.id}));
        }
        drain();
        written = std::make_unique<WrittenFiles>(QDir(home.path()).filePath(QStringLiteral("drafts")));
    }
    void drain() {
        QEventLoop loop;
        while (store.isWriting(CreateDrafts::indexKind, QStringLiteral("all")) ||
               store.isWriting(CreateDrafts::projectKind, project.id))
            loop.processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
};

Scene& scene() {
    static Scene made;
    return made;
}

void projectJsonText(benchmark::State& state) {
    const CreateProject project = busyProject();
    for (auto _ : state) benchmark::DoNotOptimize(json::dump(project.toJson()));
}

// One save per iteration, then one turn of the loop, where the store's writes finish.
void saveWhileDragging(benchmark::State& state) {
    Scene& on = scene();
    const QString folder = QStringLiteral("/s/create_drafts/") + on.project.id;
    for (auto _ : state) {
        on.project.overlays.front().x += 0.0001;
        auto saving = on.drafts.save(on.project, {.folder = folder});
        benchmark::DoNotOptimize(saving);
        QCoreApplication::processEvents();
    }
    // The last writes' own work on the loop counts too; waiting for their threads does not.
    on.drain();
}

// Keeps each benchmark's mean processor time per iteration of the benchmark's own thread (ns):
// the store's file writes run on other threads and are not counted.
class OwnThreadReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            nanoseconds[run.run_name.function_name] = run.cpu_accumulated_time * 1e9 / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("projectJsonText", projectJsonText)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("saveWhileDragging", saveWhileDragging)->Iterations(saves)->Unit(benchmark::kMicrosecond);
    OwnThreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    if (t.count("projectJsonText") && t.count("saveWhileDragging") && t["projectJsonText"] > 0) {
        std::printf("\nUI-thread time per save (goal at most 3 times the JSON text):\n");
        printRatio("a save while dragging", t["saveWhileDragging"] / 1e9, "writing the project's JSON text", t["projectJsonText"] / 1e9);
        std::printf("files written for %d saves: %d (goal: far below %d)\n", saves, scene().written->count(), saves);
    }
    return 0;
}
