// Measures the post records against floors measured in the same run, and prints each as a ratio:
// reading 5,000 posts of three items each (parse and fromJson) against a plain parse of the same
// text, writing them (toJson and dump) against a plain dump of the parsed text, and taking the
// palette line out of 5,000 post texts, half of which carry one, against a plain search for the
// line's mark and against parsing the palettes' JSON alone.
// Run by hand: `build/bench/broadcast_records_bench`.
#include "bench_support.h"
#include "broadcast/src/models/broadcast.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

using namespace velto;

namespace {

constexpr int postCount = 5000;

ContactPalette samplePalette() {
    ContactPalette palette = ContactPalette::bright();
    palette.id.clear();
    palette.name = QStringLiteral("Summer evening");
    return palette;
}

// Posts as the service lists them: three items each, reactions, an audience, a place for some.
QByteArray postsText() {
    Json posts = Json::array();
    for (int i = 0; i < postCount; ++i) {
        Json items = Json::array();
        for (int item = 0; item < 3; ++item) {
            const bool video = item == 2;
            items.push_back({{"type", video ? "video" : "image"},
                             {"mime", video ? "video/mp4" : "image/jpeg"},
                             {"bytes", 100000 + i * 7 + item},
                             {"url", "/api/statuses/" + std::to_string(i) + "/items/" + std::to_string(item)}});
        }
        Json post = {{"id", 1000000 + i},
                     {"userId", 40 + i % 300},
                     {"title", "Day " + std::to_string(i) + " at the lake"},
                     {"text", "We swam out to the island and back, then sat in the sun until it was gone. ❤"},
                     {"permanent", i % 10 == 0},
                     {"expiresAt", "2024-05-01T10:00:00.000Z"},
                     {"createdAt", "2024-04-30T10:00:00.000Z"},
                     {"items", items},
                     {"replyCount", i % 7},
                     {"reactions", {{"like", 3 + i % 5}, {"lol", 1}, {"wow", 0}}},
                     {"myReactions", Json::array({"like"})},
                     {"myTimes", {{"like", 2}}},
                     {"audience", "zavevid"},
                     {"audienceUserIds", Json::array({3, 4, 5})},
                     {"ended", false},
                     {"viewCount", 12},
                     {"repliesWaiting", 0},
                     {"repliesNew", 1},
                     {"viewed", i % 2 == 0},
                     {"saved", false},
                     {"routeZavevid", true}};
        if (i % 3 == 0) {
            post["latitude"] = 51.5 + i * 1e-4;
            post["longitude"] = -0.12;
            post["place"] = "London";
            post["locationKm"] = 10;
        }
        posts.push_back(std::move(post));
    }
    return json::dump(posts);
}

QStringList postTexts() {
    const ContactPalette palette = samplePalette();
    QStringList texts;
    for (int i = 0; i < postCount; ++i) {
        QString text = QStringLiteral("Post %1: the colours we picked for the garden this year.").arg(i);
        texts << (i % 2 ? palette.carriedIn(text) : text);
    }
    return texts;
}

const QByteArray& thePosts() {
    static const QByteArray text = postsText();
    return text;
}

void floorParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(thePosts()));
}

void readPosts(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<Json> parsed = json::parse(thePosts());
        QList<Broadcast> posts;
        posts.reserve(postCount);
        for (const Json& entry : *parsed)
            if (std::optional<Broadcast> post = Broadcast::fromJson(entry)) posts.append(std::move(*post));
        benchmark::DoNotOptimize(posts);
    }
}

void floorDump(benchmark::State& state) {
    const Json parsed = *json::parse(thePosts());
    for (auto _ : state) benchmark::DoNotOptimize(json::dump(parsed));
}

void writePosts(benchmark::State& state) {
    const QList<Broadcast> posts = Broadcast::listFrom(*json::parse(thePosts()), QStringLiteral("bench"));
    for (auto _ : state) {
        Json list = Json::array();
        for (const Broadcast& post : posts) list.push_back(post.toJson());
        benchmark::DoNotOptimize(json::dump(list));
    }
}

void floorFindMark(benchmark::State& state) {
    const QStringList texts = postTexts();
    for (auto _ : state) {
        int found = 0;
        for (const QString& text : texts) found += text.contains(ContactPalette::wireMark);
        benchmark::DoNotOptimize(found);
    }
}

// A second floor for split: parsing the palette JSON that the texts carry, already decoded.
void floorParsePalettes(benchmark::State& state) {
    Json withoutId = samplePalette().toJson();
    withoutId.erase("id");
    const QByteArray palette = json::dump(withoutId);
    for (auto _ : state) {
        for (int i = 1; i < postCount; i += 2) benchmark::DoNotOptimize(json::parse(palette));
    }
}

void splitTexts(benchmark::State& state) {
    const QStringList texts = postTexts();
    for (auto _ : state) {
        int found = 0;
        for (const QString& text : texts) found += ContactPalette::split(text).palette.has_value();
        benchmark::DoNotOptimize(found);
    }
}

// Keeps each benchmark's mean processor time per iteration (ns) for the ratios: on a shared
// machine the wall time also counts the turns other programs take.
}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Memory an iteration frees serves the next, as in a running app, so that page faults do
    // not swamp the parse that is the floor.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("floorParse", floorParse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readPosts", readPosts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorDump", floorDump)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("writePosts", writePosts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorFindMark", floorFindMark)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorParsePalettes", floorParsePalettes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("splitTexts", splitTexts)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const char* name, const char* floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0)
            printRatio(name, t[name] / 1e9, floor, t[floor] / 1e9);
    };
    std::printf("\n");
    ratio("readPosts", "floorParse");
    ratio("writePosts", "floorDump");
    ratio("splitTexts", "floorFindMark");
    ratio("splitTexts", "floorParsePalettes");
    return 0;
}
