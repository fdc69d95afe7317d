// Measures the scroll feed against floors measured in the same run, and prints each as a ratio:
// rebuilding a feed of 2,000 entries (a third of them repeated) after one new post, up to its
// next frame, against sorting the same posts (goal: within one frame); and paging through 50
// video posts, counting the video players alive at any time (goal: at most one).
// Run by hand: `build/bench/scroll_feed_bench`.
#include "ratio_reporter.h"
#include "broadcast/src/ui/broadcast_scroll_feed.h"

#include "media/src/ui/inline_video.h"
#include "toolkit/src/ui/vertical_pager.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kEntries = 2000;
constexpr int kVideoPosts = 50;

FeedEntry entryOf(qint64 id, int minute, bool video = false) {
    Broadcast post;
    post.id = id;
    post.userId = 1000 + id % 40;
    post.title = QStringLiteral("Post %1").arg(id);
    post.text = QStringLiteral("Words of post %1").arg(id);
    post.viewed = true;
    post.createdAt = Timestamp::fromMillis(1'700'000'000'000LL + minute * 60'000LL);
    if (video) post.items.append(BroadcastMedia{.type = "video", .mime = "video/mp4", .url = "http://127.0.0.1:9/v.mp4"});
    return {post, QStringLiteral("Friend %1").arg(post.userId)};
}

// Two thirds of the entries are posts of their own; the last third repeats some of them, as a
// post both passed on and nearby is given twice.
QList<FeedEntry> feedEntries() {
    QList<FeedEntry> entries;
    const int distinct = kEntries * 2 / 3;
    for (int i = 0; i < distinct; ++i) entries.append(entryOf(i + 1, (i * 7919) % distinct));
    for (int i = 0; entries.size() < kEntries; ++i) entries.append(entries.at((i * 31) % distinct));
    return entries;
}

int alivePlayers = 0;
int mostPlayers = 0;

void BM_FeedRebuildAfterOnePost(benchmark::State& state) {
    QList<FeedEntry> entries = feedEntries();
    BroadcastScrollFeed feed({entries, {}, QStringLiteral("No posts to show."), false, std::nullopt});
    feed.resize(400, 720);
    feed.show();
    QApplication::processEvents();
    qint64 next = 100000;
    for (auto _ : state) {
        entries.prepend(entryOf(next, 100000 + int(next)));
        ++next;
        feed.setInput({entries, {}, QStringLiteral("No posts to show."), false, std::nullopt});
        // Up to the next frame: the page on screen drawn.
        benchmark::DoNotOptimize(feed.grab());
    }
}
BENCHMARK(BM_FeedRebuildAfterOnePost)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortTheSamePosts(benchmark::State& state) {
    const QList<FeedEntry> entries = feedEntries();
    for (auto _ : state) {
        QList<Broadcast> posts;
        posts.reserve(entries.size());
        for (const FeedEntry& entry : entries) posts.append(entry.broadcast);
        std::stable_sort(posts.begin(), posts.end(),
                         [](const Broadcast& a, const Broadcast& b) { return *b.createdAt < *a.createdAt; });
        benchmark::DoNotOptimize(posts);
    }
}
BENCHMARK(BM_SortTheSamePosts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageThroughVideoPosts(benchmark::State& state) {
    QList<FeedEntry> entries;
    for (int i = 0; i < kVideoPosts; ++i) entries.append(entryOf(i + 1, kVideoPosts - i, true));
    for (auto _ : state) {
        BroadcastScrollFeed feed({entries, {}, QString(), false, std::nullopt});
        feed.resize(400, 720);
        feed.show();
        for (int i = 0; i < kVideoPosts; ++i) {
            feed.pager()->jumpTo(i);
            emit feed.pager()->settled(i);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            alivePlayers = int(feed.findChildren<InlineVideo*>().size());
            mostPlayers = std::max(mostPlayers, alivePlayers);
        }
    }
}
BENCHMARK(BM_PageThroughVideoPosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    const double rebuild = t["BM_FeedRebuildAfterOnePost/real_time"], sort = t["BM_SortTheSamePosts/real_time"];
    std::printf("\nratio to the floor measured in this run:\n");
    std::printf("  rebuild of %d entries after one post / sorting the same posts = %.1f  (%.2f ms against %.2f ms; "
                "goal: within one frame, 16 ms)\n",
                kEntries, ratio(rebuild, sort), rebuild / 1e6, sort / 1e6);
    std::printf("  video players alive at once while paging through %d video posts: %d (goal: at most 1)\n", kVideoPosts,
                mostPlayers);
    benchmark::Shutdown();
    return 0;
}
