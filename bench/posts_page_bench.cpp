// Measures the Posts tab against floors measured in the same run, and prints each as a ratio:
// building its entries for 200 posters with 10 posts each, 200 passed-on and 200 nearby posts
// against sorting the same 2,400 posts (goal: within one frame, as it runs on every redraw), and
// the Feed item's count of a 2,000-post feed against one pass over the feed.
// Run by hand: `build/bench/posts_page_bench`.
#include "ratio_reporter.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/nearby_broadcasts.h"
#include "broadcast/src/ui/posts_page_entries.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "places/test/fake_geolocation.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/broadcast_book.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "zavevid/src/velto_zavevid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

// These counts give 200 × 10 feed posts, 200 passed on and 200 nearby, 2,400 in all. FilledPage
// makes them once, main points page at the result, and all four benchmarks only read from it, so
// each ratio compares work on the same posts.
constexpr int kPosters = 200;
constexpr int kPostsEach = 10;
constexpr int kPassedOn = 200;
constexpr int kNearby = 200;
constexpr double kLatitude = 51.5;
constexpr double kLongitude = -0.12;

// Runs a set-up call to its end on the event loop and drops its result. An exception is swallowed
// so that the flag is still set and filling goes on; a call that takes over 60 seconds is reported
// on stderr and not waited for any longer. Callers therefore have to look at the outcome
// themselves.
template <typename T>
void finish(QCoro::Task<T> task) {
    bool done = false;
    // The task and the flag come in as parameters because a coroutine's frame keeps its
    // parameters, while captures would live only as long as the lambda object.
    auto run = [](QCoro::Task<T> work, bool& flag) -> QCoro::Task<> {
        try {
            co_await work;
        } catch (...) {
        }
        flag = true;
    };
    auto watching = run(std::move(task), done);
    if (!QTest::qWaitFor([&] { return done; }, 60000)) std::fprintf(stderr, "a set-up call did not end\n");
}

// The age is given in minutes before now. Callers pass at most 999, and a post lasts 20 hours
// (1,200 minutes) from its creation, so even the oldest has 201 minutes left when it is made.
Json postJson(qint64 id, qint64 author, int minutes) {
    Broadcast post;
    post.id = id;
    post.userId = author;
    post.title = QStringLiteral("Post %1").arg(id);
    post.text = QStringLiteral("We swam out to the island and back, then sat in the sun until it was gone.");
    post.createdAt = Timestamp::fromMillis(Clock::nowUtc().millis() - minutes * 60'000LL);
    post.expiresAt = Timestamp::fromMillis(post.createdAt->millis() + 20 * 3600'000LL);
    post.items = {{"image", "image/jpeg", 1000, "http://127.0.0.1:9/x.jpg"}};
    post.audience = BroadcastAudience::zavevid;
    // One post in three counts as viewed: of the feed's ids 1 to 2000 that is 666, which leaves
    // 1,334 unseen.
    post.viewed = id % 3 == 0;
    return post.toJson();
}

// Robin signed in against the in-process test service, with a kept feed of 200 posters' posts
// and 200 passed-on posts, and 200 public posts around the device.
struct FilledPage {
    // The order of the members matters: the preferences take their path from this folder, and the
    // services further down are built on the objects above them. Members are destroyed in reverse,
    // so a service would go before what it refers to.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    AppLifecycle lifecycle;
    places_test::FakeGeolocation location;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<Broadcasts> posts;
    std::unique_ptr<NearbyBroadcasts> nearby;
    qint64 me = 0;

    // Each service gets a client of its own. It takes the address from the running test service,
    // so it is called only after service.start().
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }

    FilledPage() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        finish(account->load());
        finish(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
        // Stays 0 if the sign-up did not go through, since finish passes over the failure. The
        // kept feed is stored under this id, so the sign-up has to come before the feed is
        // written.
        me = account->account() ? account->account()->userId : 0;
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, client());
        friends = std::make_unique<VeltoZavevid>(VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
                                                 client(), dir.filePath("velto_zavevid.json"));

        // The id runs on through both lists, so no two posts share one: the feed has 1 to 2000 and
        // the passed-on posts 2001 to 2200. The multipliers scatter the ages so that the posts do
        // not arrive sorted: id 1 is 919 minutes old and id 2 is 838. The authors start at 5000,
        // 8000 and, for nearby posts, 9000, so the three groups do not overlap.
        Json feed = Json::array();
        Json passedOn = Json::array();
        qint64 id = 1;
        for (int poster = 0; poster < kPosters; ++poster)
            for (int n = 0; n < kPostsEach; ++n, ++id) feed.push_back(postJson(id, 5000 + poster, int(id * 7919 % 1000)));
        for (int n = 0; n < kPassedOn; ++n, ++id) passedOn.push_back(postJson(id, 8000 + n, int(id * 31 % 1000)));
        // Written before the restore below, which is what brings these posts into the Broadcasts
        // object.
        KeptJson::write(prefs, KeptJson::accountKey(me, Broadcasts::kKept),
                        Json{{"mine", Json::array()}, {"feed", feed}, {"saved", Json::array()}, {"passedOn", passedOn}});
        posts = std::make_unique<Broadcasts>(Broadcasts::Services{*account, *friends, prefs}, client());
        finish(posts->restore());

        for (int n = 0; n < kNearby; ++n)
            broadcast_book::add(service, 9000 + n,
                                Json{{"title", "Nearby " + std::to_string(n)}, {"audience", "public"},
                                     {"latitude", kLatitude + n * 0.001}, {"longitude", kLongitude}});
        // The device stands where the first nearby post is. Each further post lies 0.001 degrees
        // north of the last, so the farthest is 0.199 degrees away, about 22 km. The position is
        // set before the refresh that looks around it.
        location.next.latitude = kLatitude;
        location.next.longitude = kLongitude;
        nearby = std::make_unique<NearbyBroadcasts>(*account, client());
        finish(nearby->refresh());
    }

    // Reads the clock on every call, so the ages are judged against the present moment in each
    // round.
    PostsSources sources() const { return {*posts, *friends, *nearby, me, Clock::nowUtc()}; }
};

// Set by main before the benchmarks run, because filling it needs a QApplication and its event
// loop.
FilledPage* page = nullptr;
std::size_t shownEntries = 0;

PostsFilters everything() {
    PostsFilters filters = PostsFilters::initial();
    filters.toggle(PostsFilter::all, true);
    return filters;
}

void BM_PostsTabEntries(benchmark::State& state) {
    // Built once outside the loop; only collecting the sources and building the entries is timed.
    const PostsFilters filters = everything();
    for (auto _ : state) {
        const PostsFeed feed = postsFeed(filters, page->sources());
        // Each round overwrites this with the same kind of result, and main prints the last one.
        shownEntries = std::size_t(feed.entries.size());
        benchmark::DoNotOptimize(feed.entries.size());
    }
}
BENCHMARK(BM_PostsTabEntries)->Unit(benchmark::kMillisecond);

void BM_SortTheSamePosts(benchmark::State& state) {
    for (auto _ : state) {
        // The list is copied afresh in every round, because sorting in place would leave the next
        // round an already sorted list. The copying is thus part of the floor.
        QList<Broadcast> all;
        all.reserve(page->posts->feed().size() + page->posts->passedOn().size() + page->nearby->posts().size());
        for (const QList<Broadcast>* list : {&page->posts->feed(), &page->posts->passedOn(), &page->nearby->posts()})
            all.append(*list);
        // The operands are swapped to put the newest first: a post from 10 minutes ago comes
        // before one from 20. A post without a creation time is compared as a default Timestamp.
        std::stable_sort(all.begin(), all.end(), [](const Broadcast& a, const Broadcast& b) {
            return b.createdAt.value_or(Timestamp()) < a.createdAt.value_or(Timestamp());
        });
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(BM_SortTheSamePosts)->Unit(benchmark::kMillisecond);

void BM_FeedItemCount(benchmark::State& state) {
    // The two counts are added because together they make up the number on the Feed item.
    for (auto _ : state) benchmark::DoNotOptimize(page->posts->unseenCount() + page->posts->repliesNewCount());
}
BENCHMARK(BM_FeedItemCount)->Unit(benchmark::kMicrosecond);

void BM_OnePassOverTheFeed(benchmark::State& state) {
    for (auto _ : state) {
        int unseen = 0;
        // Counts the unviewed posts with one test each, the least work that could give such a
        // number.
        for (const Broadcast& post : page->posts->feed()) unseen += post.viewed ? 0 : 1;
        benchmark::DoNotOptimize(unseen);
    }
}
BENCHMARK(BM_OnePassOverTheFeed)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Built after the application, since every set-up call in the constructor waits on the event
    // loop.
    page = new FilledPage;
    // Shows whether the filling worked, as a failed set-up call does not stop the run: 2000, 200
    // and 200 are expected, and smaller numbers would make the ratios below describe less work.
    std::printf("filled: %lld feed, %lld passed on, %lld nearby posts\n", qlonglong(page->posts->feed().size()),
                qlonglong(page->posts->passedOn().size()), qlonglong(page->nearby->posts().size()));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    std::printf("\n%zu Posts tab entries shown (goal: within one frame, 16 ms)\n", shownEntries);
    // These benchmarks are registered without UseRealTime, so their names carry no suffix here.
    // The times are nanoseconds, and printRatio is given seconds.
    printRatio("the Posts tab's entries", t["BM_PostsTabEntries"] / 1e9, "sorting the same posts", t["BM_SortTheSamePosts"] / 1e9);
    printRatio("the feed's item count", t["BM_FeedItemCount"] / 1e9, "one pass over the feed", t["BM_OnePassOverTheFeed"] / 1e9);
    benchmark::Shutdown();
    return 0;
}
