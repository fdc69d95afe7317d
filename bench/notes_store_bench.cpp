// The notes store at the sizes members bring, each printed as a ratio against a floor measured
// in the same run: keeping the note being typed in a store of 1,000 notes (one of them 500,000
// characters long) at a typing cadence of 400 ms, against writing that one text file alone (the
// goal is under one frame of the UI loop); and a first sync of 500 notes from the local test
// service, against 500 plain GETs on the same client.
// Run by hand: `build/bench/notes_store_bench`.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "platform/src/preferences.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kStoredNotes = 1000;
constexpr int kBigNote = 500'000;
constexpr int kSyncedNotes = 500;
constexpr qint64 kMember = 1;
const QString kToken = QStringLiteral("bench-token");

// Each benchmark leaves its result here for main to print; one that did not run leaves 0. The keep
// and file times are means over the passes, while the sync and GET times are those of the last
// pass.
double keepSeconds = 0, fileSeconds = 0, syncSeconds = 0, getSeconds = 0;

QString words(int size) {
    QString text;
    // The last line may run past size before left() cuts it. A line is about 60 characters, so 80
    // spare ones avoid a reallocation.
    text.reserve(size + 80);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("Line %1 of a long note, with the words people keep in one.\n").arg(line);
    return text.left(size);
}

NotesSetup setupIn(const QString& folder, TestService* service) {
    NotesSetup setup;
    // The setup carries raw pointers, so these lists own the preferences and note files until the
    // process ends, longer than any store built from them. Each call adds a pair. Growing a list
    // moves only the unique_ptrs, so pointers handed out earlier stay valid.
    static std::vector<std::unique_ptr<Preferences>> keptPreferences;
    static std::vector<std::unique_ptr<NoteFiles>> keptFiles;
    keptPreferences.push_back(std::make_unique<Preferences>(QDir(folder).filePath("preferences.json")));
    setup.prefs = keptPreferences.back().get();
    setup.textsFolder = QDir(folder).filePath("velto_notes");
    // Without a service the store stays on this device: nothing answers at port 9.
    const QString address = service ? service->baseUrl() : QStringLiteral("http://127.0.0.1:9");
    // This copy of the pointer lives on in keptFiles after a benchmark's service is gone. It is
    // only tested for null, never read through.
    const auto account = [service] {
        return service ? std::optional<DeviceAccount>(DeviceAccount{kMember, 1, kToken, {}}) : std::nullopt;
    };
    NoteFilesSetup fileSetup;
    fileSetup.prefs = setup.prefs;
    fileSetup.folder = QDir(folder).filePath("notes_files");
    fileSetup.api = std::make_shared<ApiClient>(SharedHttp::client(), address, NoteFiles::serviceTimeout);
    fileSetup.account = account;
    keptFiles.push_back(std::make_unique<NoteFiles>(fileSetup));
    setup.files = keptFiles.back().get();
    if (service) {
        // The member signed in on the service's side.
        struct SignedIn final : NotesAccount {
            // Gives the same member and token that the benchmarks register with the service as a
            // device. ensure() finishes at once and watch() connects nothing, because this account
            // never changes.
            std::optional<DeviceAccount> account() const override { return DeviceAccount{kMember, 1, kToken, {}}; }
            QCoro::Task<> ensure() override { co_return; }
            QMetaObject::Connection watch(QObject*, std::function<void()>) override { return {}; }
        };
        // Static because the setup keeps only its address; it has no state, so all setups can
        // share it.
        static SignedIn signedIn;
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), address, Notes::serviceTimeout);
        setup.account = &signedIn;
    }
    return setup;
}

void keepWhileTyping(benchmark::State& state) {
    QTemporaryDir dir;
    VirtualTime time;
    Notes notes(setupIn(dir.path(), nullptr));
    waitForTask(notes.load());
    // 999 short notes here and the big one below make up the 1,000.
    for (int i = 0; i < kStoredNotes - 1; ++i) notes.write(notes.create().id, words(400));
    const QString big = notes.create().id;
    QString text = words(kBigNote);
    notes.write(big, text);
    double total = 0;
    int keeps = 0;
    for (auto _ : state) {
        // Moves the virtual clock on by the typing pause without really waiting, and before the
        // timer starts, so whatever it sets off is not counted.
        time.advance(std::chrono::milliseconds(400));
        // Each keep must differ from the one before, so a letter is added each pass, a to z and
        // then a again. After 50 passes the text is 500,050 characters long.
        text += QLatin1Char('a' + keeps % 26);
        QElapsedTimer started;
        started.start();
        notes.write(big, text);
        const double seconds = started.nsecsElapsed() / 1e9;
        total += seconds;
        ++keeps;
        // With UseManualTime the library counts only what is reported here, so every pass has to
        // report its time.
        state.SetIterationTime(seconds);
    }
    keepSeconds = total / std::max(keeps, 1);
}
BENCHMARK(keepWhileTyping)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void writeTheTextAlone(benchmark::State& state) {
    QTemporaryDir dir;
    const NoteTexts texts(dir.path());
    QString text = words(kBigNote);
    double total = 0;
    int writes = 0;
    for (auto _ : state) {
        // Grows in step with the text in keepWhileTyping, so both benchmarks write the same
        // lengths.
        text += QLatin1Char('a' + writes % 26);
        QElapsedTimer started;
        started.start();
        texts.write(QStringLiteral("bench"), text);
        const double seconds = started.nsecsElapsed() / 1e9;
        total += seconds;
        ++writes;
        state.SetIterationTime(seconds);
    }
    fileSeconds = total / std::max(writes, 1);
}
BENCHMARK(writeTheTextAlone)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// The member's 500 notes on the service, a few hundred characters each.
void fillService(TestService& service) {
    Json& mine = service.store("notes")[std::to_string(kMember)];
    for (int i = 0; i < kSyncedNotes; ++i) {
        // The number is padded with zeros to 16 digits, so i = 7 gives note0000000000000007.
        // plainGets builds its paths with the same pattern; change both together.
        const std::string id = QStringLiteral("note%1").arg(i, 16, 10, QLatin1Char('0')).toStdString();
        mine[id] = Json{{"id", id},
                        {"title", "note"},
                        {"text", words(300).toStdString()},
                        {"updatedAt", "2024-01-01T00:00:00.000001Z"},
                        {"members", Json::array()}};
    }
}

void firstSync(benchmark::State& state) {
    TestService service;
    service.start();
    service.devices().add(ServiceDevice{kToken, kMember, QStringLiteral("1")});
    fillService(service);
    for (auto _ : state) {
        // The service is shared by the passes, but each pass gets an empty folder, which makes
        // every one a first sync.
        QTemporaryDir dir;
        NotesSetup setup = setupIn(dir.path(), &service);
        // Set before the store is built and loaded, as the load is what starts the sync. The
        // preferences outlive the move of the setup, which holds only a pointer to them.
        setup.prefs->setBool(QStringLiteral("velto_notes.save_to_account"), true);
        Notes notes(std::move(setup));
        QElapsedTimer started;
        started.start();
        // The load starts the first sync itself.
        waitForTask(notes.load());
        // The event loop has to run here for the answers to arrive. The wait ends once no sync is
        // running and at least 500 notes are present, or after 60 seconds.
        while ((notes.syncing() || notes.all().size() < kSyncedNotes) && started.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        syncSeconds = started.nsecsElapsed() / 1e9;
        if (notes.all().size() != kSyncedNotes) state.SkipWithError("the sync did not bring every note");
        state.SetIterationTime(syncSeconds);
    }
}
BENCHMARK(firstSync)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void plainGets(benchmark::State& state) {
    TestService service;
    service.start();
    service.devices().add(ServiceDevice{kToken, kMember, QStringLiteral("1")});
    fillService(service);
    ApiClient api(SharedHttp::client(), service.baseUrl(), Notes::serviceTimeout);
    // The coroutine reads api through the closure, so the closure must live until the task ends.
    // It is named outside the loop for that, and waitForTask finishes each task before the next
    // starts.
    const auto getAll = [&api]() -> QCoro::Task<> {
        ApiClient::GetOptions options;
        options.token = kToken;
        for (int i = 0; i < kSyncedNotes; ++i) {
            auto getting = api.get(QStringLiteral("/api/notes/note%1").arg(i, 16, 10, QLatin1Char('0')), options);
            // Each answer is awaited before the next request is made, so the floor is 500 round
            // trips in a row with no overlap.
            const Json answer = co_await getting;
            benchmark::DoNotOptimize(answer.size());
        }
    };
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        waitForTask(getAll());
        getSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(getSeconds);
    }
}
BENCHMARK(plainGets)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // The application object must exist before the benchmarks run, since the network calls and
    // processEvents() depend on its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    // The 16.7 ms in the label is one frame at 60 per second: 1000 / 60.
    printRatio(QStringLiteral("keeping the typed note among %1 (one of %2 characters; a frame is 16.7 ms)")
                   .arg(kStoredNotes)
                   .arg(kBigNote)
                   .toStdString(),
               keepSeconds, "writing its text file alone", fileSeconds);
    printRatio(QStringLiteral("the first sync of %1 notes").arg(kSyncedNotes).toStdString(), syncSeconds,
               QStringLiteral("%1 plain GETs on the same client").arg(kSyncedNotes).toStdString(), getSeconds);
    return 0;
}
