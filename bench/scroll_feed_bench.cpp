// Measures the scroll feed against floors measured in the same run, and prints each as a ratio:
// rebuilding a feed of 2,000 entries (a third of them repeated) after one new post, up to its
// next frame, against sorting the same posts (goal: within one frame); paging through 50
// video posts, counting the video players alive at any time (goal: at most one); and paging
// through 1,000 posts of a camera-sized photo each, kept on disk as the feed keeps them, with
// the anonymous memory it adds after 100 and after 1,000 pictures (goal: bounded), then the
// first show of a picture shown before once its page is built again (goal: within one frame).
// Run by hand: `build/bench/scroll_feed_bench`.
#include "bench_support.h"
#include "ratio_reporter.h"
#include "broadcast/src/services/broadcast_media_files.h"
#include "broadcast/src/ui/broadcast_scroll_feed.h"

#include "media/src/ui/inline_video.h"
#include "media/src/ui/picture_view.h"
#include "toolkit/src/ui/vertical_pager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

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

constexpr int kPicturePosts = 1000;


// Posts of one 1440 x 1000 JPEG each, every one already downloaded into the feed's media folder
// (hard links of one file, so the disk holds it once).
QList<FeedEntry> picturePosts() {
    const QDir media(BroadcastMediaFiles::folder());
    QDir().mkpath(media.path());
    const QImage photo = gradientPhoto(QSize(1440, 1000), QImage::Format_RGB32, QColor(30, 90, 160), QColor(220, 180, 60));
    const QString original = media.filePath(QStringLiteral("photo.jpg"));
    photo.save(original, "JPG", 85);
    QJsonObject sources;
    QList<FeedEntry> entries;
    for (int i = 0; i < kPicturePosts; ++i) {
        // Ids of their own: the video posts above may still be fetching under theirs.
        FeedEntry entry = entryOf(1'000'000 + i, kPicturePosts - i);
        entry.broadcast.items.append(BroadcastMedia{.type = "image", .mime = "image/jpeg",
                                                    .url = QStringLiteral("http://127.0.0.1:9/p%1.jpg").arg(i + 1)});
        const QString name = BroadcastMediaFiles::fileName(entry.broadcast.id, 0, QStringLiteral("jpg"));
        ::link(QFile::encodeName(original).constData(), QFile::encodeName(media.filePath(name)).constData());
        sources.insert(name, entry.broadcast.items.back().url);
        entries.append(entry);
    }
    QFile kept(media.filePath(QStringLiteral("sources.json")));
    kept.open(QIODevice::WriteOnly);
    kept.write(QJsonDocument(sources).toJson(QJsonDocument::Compact));
    return entries;
}

// Waits until the page's picture is drawn; false after 10 s.
bool pictureShown(BroadcastScrollFeed& feed, int index) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (ScrollFeedPage* page = feed.pageAt(index))
            for (const PictureView* view : page->findChildren<PictureView*>())
                if (view->isVisible() && view->state() == PictureView::State::shown) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return false;
}

double addedAfter100Megabytes = -1, addedAfter1000Megabytes = -1, firstShowAgainMs = -1, heldMegabytes = 0;
int picturesNotShown = 0, heldPictures = 0;

void BM_ThousandPicturesShown(benchmark::State& state) {
    const QList<FeedEntry> entries = picturePosts();
    for (auto _ : state) {
        BroadcastScrollFeed feed({entries, {}, QString(), false, std::nullopt});
        feed.resize(400, 720);
        feed.show();
        QApplication::processEvents();
        const long before = processStatusKilobytes("RssAnon");
        for (int i = 0; i < kPicturePosts; ++i) {
            feed.pager()->jumpTo(i);
            emit feed.pager()->settled(i);
            if (!pictureShown(feed, i)) ++picturesNotShown;
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (i + 1 == 100) addedAfter100Megabytes = double(processStatusKilobytes("RssAnon") - before) / 1024;
        }
        addedAfter1000Megabytes = double(processStatusKilobytes("RssAnon") - before) / 1024;
        heldPictures = 0;
        heldMegabytes = 0;
        for (const PictureView* view : feed.findChildren<PictureView*>())
            if (!view->picture().isNull()) {
                ++heldPictures;
                heldMegabytes += double(view->picture().sizeInBytes()) / (1024 * 1024);
            }
        // Back to the first post: its page went long ago and is built again.
        QElapsedTimer shown;
        shown.start();
        feed.pager()->jumpTo(0);
        emit feed.pager()->settled(0);
        if (!pictureShown(feed, 0)) ++picturesNotShown;
        firstShowAgainMs = double(shown.nsecsElapsed()) / 1e6;
    }
    state.counters["added_RssAnon_MB"] = addedAfter1000Megabytes;
}
BENCHMARK(BM_ThousandPicturesShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    const double rebuild = t["BM_FeedRebuildAfterOnePost/real_time"], sort = t["BM_SortTheSamePosts/real_time"];
    std::printf("\n");
    velto::printRatio("rebuild of " + std::to_string(kEntries) + " entries after one post (goal: within one frame, 16 ms)",
                      rebuild / 1e9, "sorting the same posts", sort / 1e9);
    std::printf("  video players alive at once while paging through %d video posts: %d (goal: at most 1)\n", kVideoPosts,
                mostPlayers);
    if (addedAfter1000Megabytes >= 0) {
        std::printf("  memory after %d pictures shown: %.1f MB of anonymous memory added (%.1f MB after 100; goal: "
                    "bounded); pictures not shown within 10 s: %d\n",
                    kPicturePosts, addedAfter1000Megabytes, addedAfter100Megabytes, picturesNotShown);
        std::printf("  decoded pictures held after %d shown: %d, %.1f MB (those of the pages built near the current one)\n",
                    kPicturePosts, heldPictures, heldMegabytes);
        std::printf("  first show of a picture shown before, its page built again: %.2f ms (goal: within one frame, "
                    "16 ms)\n",
                    firstShowAgainMs);
    }
    benchmark::Shutdown();
    return 0;
}
