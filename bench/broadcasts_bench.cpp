// Measures the posts service against floors measured in the same run, and prints each as a
// ratio: keeping and restoring 100, 1,000 and 5,000 posts of three items each against writing and
// reading the same JSON through the preferences store, and the ring and badge tests of 300 member
// pictures against a 2,000-post feed against 300 hash look-ups.
// Run by hand: `build/bench/broadcasts_bench`.
#include "ratio_reporter.h"
#include "broadcast/src/services/broadcasts.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "zavevid/src/velto_zavevid.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace velto;

namespace {

constexpr int kPictures = 300;
constexpr int kFeedPosts = 2000;

// Robin signed in against the in-process test service, with the services the posts stand on.
struct SignedIn {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    AppLifecycle lifecycle;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<VeltoZavevid> friends;
    qint64 userId = 0;

    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }
    template <typename T>
    static void finish(QCoro::Task<T> task) {
        bool done = false;
        auto run = [](QCoro::Task<T> work, bool& flag) -> QCoro::Task<> {
            try {
                co_await work;
            } catch (...) {
            }
            flag = true;
        };
        auto watching = run(std::move(task), done);
        if (!QTest::qWaitFor([&] { return done; }, 30000)) std::fprintf(stderr, "a set-up call did not end\n");
    }
    SignedIn() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        finish(account->load());
        finish(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
        userId = account->account() ? account->account()->userId : 0;
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, client());
        friends = std::make_unique<VeltoZavevid>(VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
                                                 client(), dir.filePath("velto_zavevid.json"));
    }
    std::unique_ptr<Broadcasts> posts() {
        return std::make_unique<Broadcasts>(Broadcasts::Services{*account, *friends, prefs}, client());
    }
    QString keptKey() const { return KeptJson::accountKey(userId, Broadcasts::kKept); }
};

SignedIn& robin() {
    static SignedIn* shared = new SignedIn;
    return *shared;
}

Json postJson(int i, int authors) {
    Json items = Json::array();
    for (int item = 0; item < 3; ++item)
        items.push_back({{"type", item == 2 ? "video" : "image"},
                         {"mime", item == 2 ? "video/mp4" : "image/jpeg"},
                         {"bytes", 100000 + i * 7 + item},
                         {"url", "/api/statuses/" + std::to_string(i) + "/items/" + std::to_string(item)}});
    return {{"id", 1000000 + i},
            {"userId", 40 + i % authors},
            {"title", "Day " + std::to_string(i) + " at the lake"},
            {"text", "We swam out to the island and back, then sat in the sun until it was gone."},
            {"expiresAt", "2030-05-01T10:00:00.000Z"},
            {"createdAt", "2026-04-30T10:00:00.000Z"},
            {"items", items},
            {"audience", "zavevid"},
            {"viewed", i % 3 == 0}};
}

// The kept document with `count` posts in each of its four lists.
Json keptDocument(int count, int authors = kPictures) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(postJson(i, authors));
    return Json{{"mine", list}, {"feed", list}, {"saved", list}, {"passedOn", list}};
}

void floorReadWrite(benchmark::State& state) {
    SignedIn& at = robin();
    const Json document = keptDocument(int(state.range(0)));
    for (auto _ : state) {
        KeptJson::write(at.prefs, at.keptKey(), document);
        benchmark::DoNotOptimize(KeptJson::read(at.prefs, at.keptKey()));
    }
}

void keepAndRestore(benchmark::State& state) {
    SignedIn& at = robin();
    KeptJson::write(at.prefs, at.keptKey(), keptDocument(int(state.range(0))));
    for (auto _ : state) {
        auto posts = at.posts();
        auto restoring = posts->restore();  // the preferences are synchronous: done at once
        posts->keep();
        benchmark::DoNotOptimize(posts->feed().size());
    }
}

void floorLookups(benchmark::State& state) {
    QHash<qint64, int> byAuthor;
    for (int i = 0; i < kFeedPosts; ++i) ++byAuthor[40 + i % kPictures];
    for (auto _ : state) {
        int marked = 0;
        for (qint64 id = 40; id < 40 + kPictures; ++id) marked += byAuthor.value(id) > 0;
        benchmark::DoNotOptimize(marked);
    }
}

void ringAndBadge(benchmark::State& state) {
    SignedIn& at = robin();
    KeptJson::write(at.prefs, at.keptKey(), keptDocument(kFeedPosts));
    auto posts = at.posts();
    auto restoring = posts->restore();
    for (auto _ : state) {
        int marked = 0;
        for (qint64 id = 40; id < 40 + kPictures; ++id) marked += posts->ringFor(id) + posts->badgeFor(id);
        benchmark::DoNotOptimize(marked);
    }
}

// Keeps each benchmark's mean processor time per iteration (ns) for the ratios.
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int count : {100, 1000, 5000}) {
        benchmark::RegisterBenchmark("floorReadWrite", floorReadWrite)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("keepAndRestore", keepAndRestore)->Arg(count)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("floorLookups", floorLookups)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ringAndBadge", ringAndBadge)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const std::string& name, const std::string& floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0)
            std::printf("  %-22s %-22s %6.1f  (%.3f ms against %.3f ms)\n", name.c_str(), floor.c_str(),
                        t[name] / t[floor], t[name] / 1e6, t[floor] / 1e6);
    };
    std::printf("\nratio to the floor measured in this run:\n");
    for (const char* count : {"100", "1000", "5000"})
        ratio(std::string("keepAndRestore/") + count, std::string("floorReadWrite/") + count);
    ratio("ringAndBadge", "floorLookups");
    return 0;
}
