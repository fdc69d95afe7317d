// The moderation console's reports list with 2,000 reports loaded through "Show older reports":
// switching the kind filter (to the next painted frame), against showing the first 50 the same
// way in the same run. Goal: a switch stays within one frame, 16 ms. Run by hand:
// `build/bench/moderation_bench`.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "moderation/src/moderation_service.h"
#include "moderation/src/ui/moderation_page.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

using namespace velto;

namespace {

// Divisible by the four kinds, so the `i % 4` below makes exactly 500 reports of each.
// `kindSwitchOverAll` also compares its loaded count with this number.
constexpr int kReports = 2000;
const char* const kKinds[] = {"status", "reply", "message", "member"};

// Both are overwritten on each pass, so the summary prints the last pass and not a mean. With 20
// passes that is round 19, a switch back to "all".
double firstFiftySeconds = 0;
double switchSeconds = 0;

// A moderator on an in-process test service that holds kReports reports of every kind.
struct Console {
    // `dir` has to stay above `prefs`, whose initializer takes its path from it.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<ModerationService> moderation;

    Console() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        const DeviceAccount staff = waitForTask(account->signUp("mod@example.com", "Mod", "pw-mod", "", "mod"));
        waitForTask(client()->post("/test/moderation/moderator", Json{{"userId", staff.userId}, {"isModerator", true}}));
        for (int i = 0; i < kReports; ++i) {
            const std::string kind = kKinds[i % 4];
            // For i = 301 this posts kind "reply", subject "reply:301", user 101 and nickname
            // "Member 301". User ids repeat every 300 reports (100 to 399), while subjects and
            // nicknames stay distinct.
            waitForTask(client()->post("/test/moderation/reports",
                                       Json{{"reason", "spam"}, {"kind", kind}, {"subject", kind + ":" + std::to_string(i)},
                                            {"content", "Report number " + std::to_string(i) + " with a few words of content"},
                                            {"reported", {{"userId", 100 + i % 300}, {"nickname", "Member " + std::to_string(i)}}}}));
        }
        moderation = std::make_unique<ModerationService>(*account);
    }
    // Makes a new client on each call, because the account takes ownership of the one it is given.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }
    // Built on the first call and then shared, so the 2,000 posts are made once, before the first
    // benchmark's timed loop.
    static Console& shared() {
        static auto* made = new Console;
        return *made;
    }
};

// Gives up after 20 seconds without telling the caller, so the page may still be busy on return.
void waitUntilIdle(ModerationPage& page) {
    QElapsedTimer waited;
    waited.start();
    while (page.isBusy() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Switches between two kinds and paints the page, each round.
double switchAndPaint(ModerationPage& page, benchmark::State& state, int& round) {
    // Allocated before the clock starts, to keep it out of the measured time.
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer started;
    started.start();
    // `round` is already incremented when the kind is picked: rounds 0, 1, 2, 3 choose "reply",
    // "all", "member", "all", and round 4 starts again at "reply".
    page.chooseKind(round++ % 2 ? QStringLiteral("all") : QString::fromLatin1(kKinds[round % 4]));
    page.render(&frame);
    const double seconds = started.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    return seconds;
}

void firstFifty(benchmark::State& state) {
    ModerationPage page(*Console::shared().moderation);
    page.resize(480, 900);
    waitUntilIdle(page);
    int round = 0;
    for (auto _ : state) firstFiftySeconds = switchAndPaint(page, state, round);
}
BENCHMARK(firstFifty)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void kindSwitchOverAll(benchmark::State& state) {
    ModerationPage page(*Console::shared().moderation);
    page.resize(480, 900);
    waitUntilIdle(page);
    while (page.next()) {
        // The task is only started here; the wait below runs the event loop until it ends, and
        // `next()` is then asked afresh.
        startTask("bench", page.load(true));
        waitUntilIdle(page);
    }
    int round = 0;
    for (auto _ : state) switchSeconds = switchAndPaint(page, state, round);
    // Catches a load cut short, for instance by the wait's time limit, which would otherwise pass
    // as a time over all reports.
    if (page.loaded().size() != kReports) state.SkipWithError("not every report was loaded");
}
BENCHMARK(kindSwitchOverAll)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // The services keep their files in a home of their own, never the member's.
    QTemporaryDir home;
    // Set before the run, as the console and its services are first made inside a benchmark.
    qputenv("VELTO_HOME", home.path().toUtf8());
    qputenv("VELTO_TEST", "1");
    return runWidgetBenchmarks(argc, argv, [] {
        printAgainstFloor("kind filter over 2,000 loaded reports", "switch", switchSeconds * 1000, "first 50",
                          firstFiftySeconds * 1000, 16, "ms");
        return switchSeconds * 1000 <= 16;
    });
}
