// Live location: the friends map's redraw work (its entries, its posts with a place, a
// three-word search over both and the pins) from 1,000 conversations of 2,000 lines each, ten
// of them live, and 500 posts; and the sharer's `resume` over 500 conversations of 2,000 lines,
// the first (which reads every line) and the later ones (which read only where each chat keeps
// its live lines). Each against the same done plainly in the same run (goal for the map: well
// under one frame, as the tab redraws on every chat change and every keystroke). Run by hand:
// `build/bench/live_location_bench`.
#include "bench_support.h"

#include "broadcast/src/map/friends_map_data.h"
#include "broadcast/src/map/map_pins.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_advanced/test/location/engine_share_host.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;
using namespace velto::friendsmap;
using velto::testing::EngineShareHost;

namespace {

constexpr qint64 me = 7;
constexpr int mapChats = 1000;
constexpr int sharerChats = 500;
constexpr int linesPerChat = 2000;
constexpr int liveChats = 10;
constexpr int posts = 500;
const Timestamp start = VirtualTime::defaultStart;

ChatLine lineOf(int chat, int index, bool live) {
    ChatLine line;
    const qint64 serverId = qint64(chat) * linesPerChat + index + 1;
    line.fromMe = index % 3 == 0;
    line.id = (line.fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(serverId);
    line.text = QStringLiteral("A chat line of an ordinary length, number %1 of this chat").arg(index);
    line.at = start.plusSeconds(-3600 * 24 + index);
    line.serverId = serverId;
    // Every hundredth line is a place, fixed or a live share long ended; the chat's one live
    // share sits halfway down its lines, as a share sent earlier in a busy chat would.
    if (index % 100 == 50 || (live && index == linesPerChat / 2)) {
        ChatLocation place;
        place.latitude = 51.5 + chat * 0.001;
        place.longitude = -0.1 - index * 0.0001;
        place.accuracy = 12;
        place.updatedAt = line.at;
        if (live && index == linesPerChat / 2) {
            line.fromMe = false;
            place.live = true;
            place.liveMinutes = 60;
            place.liveUntil = start.plusSeconds(3600);
            place.speed = 1.4;
            place.avgSpeed = 1.2;
        } else if (index % 200 == 50) {
            place.live = true;
            place.liveMinutes = 15;
            place.liveUntil = line.at.plusSeconds(900);
        }
        line.location = place;
    }
    return line;
}

std::vector<ChatLine> linesOf(int chat, bool live) {
    std::vector<ChatLine> lines;
    lines.reserve(linesPerChat);
    for (int i = 0; i < linesPerChat; ++i) lines.push_back(lineOf(chat, i, live));
    return lines;
}

const QList<Conversation>& mapConversations() {
    static const QList<Conversation> all = [] {
        QList<Conversation> list;
        for (int c = 0; c < mapChats; ++c) {
            ConversationFields fields;
            fields.userId = 1000 + c;
            fields.key = Conversation::keyFor(fields.userId);
            fields.name = QStringLiteral("Friend %1 Surname%2").arg(c).arg(c % 37);
            fields.lines = ChatLines(linesOf(c, c % (mapChats / liveChats) == 0));
            list.append(Conversation(std::move(fields)));
        }
        return list;
    }();
    return all;
}

const QList<Broadcast>& feed() {
    static const QList<Broadcast> all = [] {
        QList<Broadcast> list;
        for (int i = 0; i < posts; ++i) {
            Broadcast post;
            post.id = i + 1;
            post.userId = 1000 + i % mapChats;
            post.title = QStringLiteral("Market day %1").arg(i);
            post.text = QStringLiteral("Fresh bread and river walks near the old bridge, stall %1").arg(i);
            post.createdAt = start.plusSeconds(-600 * i);
            post.expiresAt = start.plusSeconds(3600 * 24);
            if (i % 5 != 4) post.place = BroadcastPlace{51.4 + i * 0.001, -0.2, QStringLiteral("Riverside %1").arg(i % 9), 1};
            list.append(post);
        }
        return list;
    }();
    return all;
}

// Sam and a thousand friends without pins.
struct BenchReads final : FriendsMapReads {
    qint64 me() const override { return ::me; }
    QString myName() const override { return QStringLiteral("Sam"); }
    QString label(qint64 userId) const override {
        return QStringLiteral("Friend %1 Surname%2").arg(userId - 1000).arg((userId - 1000) % 37);
    }
    std::optional<QString> pin(qint64) const override { return std::nullopt; }
    bool hidesFrom(qint64) const override { return false; }
    std::optional<bool> inFront() const override { return true; }
};

MapNames names() {
    static const BenchReads reads;
    return MapNames{me, QStringLiteral("Sam"), &reads};
}

// Three words, the last one as typed so far.
QString searchFor(int round) { return QStringLiteral("friend surname%1 %2").arg(round % 37).arg(round % 10); }

IterationTimes mapSeconds;
IterationTimes mapPlainSeconds;
IterationTimes resumeSeconds;
IterationTimes resumePlainSeconds;
int pinsDrawn = 0;

// What ZavevidMapTab::redraw derives before it hands the pins to the map view.
void mapRedraw(benchmark::State& state) {
    const QList<Conversation>& conversations = mapConversations();
    const MapNames n = names();
    QWidget context;
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        const std::vector<LiveEntry> live = liveEntries(conversations, me, start);
        const QList<Broadcast> placed = placedPosts(feed(), {});
        const QStringList words = searchWordsOf(searchFor(round++));
        std::vector<MapPin> pins;
        for (const Broadcast& post : placed)
            if (matches(words, haystackOf(post, n))) pins.push_back(postPin(post, n.nameOf(post.userId), false, &context));
        for (const LiveEntry& entry : live)
            if (matches(words, haystackOf(entry, n))) pins.push_back(livePin(entry, n.nameOf(entry.userId), PinLabels{}, start));
        pinsDrawn = int(pins.size());
        benchmark::DoNotOptimize(pins);
        state.SetIterationTime(mapSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(mapRedraw)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same lines and posts read once each: a count of the places and a substring test.
void mapPlainScan(benchmark::State& state) {
    const QList<Conversation>& conversations = mapConversations();
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        const QString word = QStringLiteral("surname%1").arg(round++ % 37);
        int found = 0;
        for (const Conversation& conversation : conversations)
            for (const ChatLine& line : conversation.lines()) found += bool(line.location);
        for (const Broadcast& post : feed()) found += post.text.contains(word, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(mapPlainSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(mapPlainScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A chat engine with 500 friend chats of 2,000 lines, none of them with a share still live,
// so that `resume` goes through every chat and starts nothing.
std::unique_ptr<VeltoChat> sharerEngine() {
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{me, 70, QString(), QString()}); };
    setup.storePath = QDir(folder().path()).filePath(QStringLiteral("velto_chat.json"));
    auto chat = std::make_unique<VeltoChat>(std::move(setup));
    for (int c = 0; c < sharerChats; ++c) {
        const qint64 friendId = 1000 + c;
        chat->conversationWith(friendId);
        std::vector<ChatLine> lines = linesOf(c, false);
        chat->updateConversation(Conversation::keyFor(friendId), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    }
    return chat;
}

double firstResumeSeconds = 0;
double firstPlainSeconds = 0;

// Every line of every chat read for a live share of mine: what the first resume must read.
int plainScanOfLines(const VeltoChat& chat) {
    int found = 0;
    for (const Conversation& conversation : chat.conversationsByKey())
        for (const ChatLine& line : conversation.lines()) found += line.fromMe && bool(line.location);
    return found;
}

// A resume after the first: each chat keeps where its live lines are until it changes, so the
// steady resume asks each chat for those alone. It is timed against the same done plainly.
void sharerResume(benchmark::State& state) {
    VirtualTime time(start);
    auto chat = sharerEngine();
    LiveLocationPace pace;
    EngineShareHost host{chat, QString()};
    LiveLocationSharer sharer(host, &pace);
    QElapsedTimer first;
    first.start();
    sharer.resume();
    firstResumeSeconds = first.nsecsElapsed() / 1e9;
    for (auto _ : state) {
        time.advance(LiveLocationSharer::resumeEvery);  // past the once-a-minute guard
        QElapsedTimer started;
        started.start();
        sharer.resume();
        state.SetIterationTime(resumeSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(sharerResume)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The steady resume's floor: each friend chat's live lines gathered once beforehand, as a chat
// keeps them, then one pass over the chats for a line of mine still live.
void sharerPlainScan(benchmark::State& state) {
    VirtualTime time(start);
    auto chat = sharerEngine();
    QElapsedTimer first;
    first.start();
    benchmark::DoNotOptimize(plainScanOfLines(*chat));
    firstPlainSeconds = first.nsecsElapsed() / 1e9;
    std::vector<std::pair<QString, std::vector<const ChatLine*>>> liveLines;
    for (const Conversation& conversation : chat->conversationsByKey()) {
        std::vector<const ChatLine*> live;
        for (const ChatLine& line : conversation.lines())
            if (line.location && line.location->live && line.location->liveUntil) live.push_back(&line);
        liveLines.emplace_back(conversation.key(), std::move(live));
    }
    for (auto _ : state) {
        const Timestamp now = Clock::nowUtc();
        QElapsedTimer started;
        started.start();
        std::vector<QString> starting;
        for (const auto& [key, lines] : liveLines)
            for (const ChatLine* line : lines)
                if (line->fromMe && *line->location->liveUntil > now) starting.push_back(key);
        benchmark::DoNotOptimize(starting);
        state.SetIterationTime(resumePlainSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(sharerPlainScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nmap redraw work, %d chats x %d lines (%d live), %d posts, three words, %d pins (a frame is 16.7 ms):\n",
                mapChats, linesPerChat, liveChats, posts, pinsDrawn);
    printRatio("the map's redraw work", mapSeconds.mean(), "a plain scan of the same lines", mapPlainSeconds.mean());
    printRatio(QStringLiteral("the sharer's first resume over %1 chats (once)").arg(sharerChats).toStdString(),
               firstResumeSeconds, "a plain scan of all their lines (once)", firstPlainSeconds);
    printRatio(QStringLiteral("the sharer's resume over %1 chats after the first").arg(sharerChats).toStdString(),
               resumeSeconds.mean(), "a plain pass over their live lines gathered beforehand", resumePlainSeconds.mean());
    return 0;
}
