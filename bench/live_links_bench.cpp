// Live links over real webrtcbin connections on 127.0.0.1: ten viewing links open at once (ten
// friends' live locations on screen, each served by its own device), their CPU time per second
// against that of one link (the floor, measured in the same run). Both ends run in this process.
#include "bench_support.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

using namespace velto;

namespace {

using namespace std::chrono_literals;

// The ids are kept apart by range: the viewer is 1, the sharers start at 100, the viewer's own
// live lines at 900 and the sharers' lines at 1000.
constexpr qint64 viewerId = 1;
constexpr std::chrono::seconds measured{5};

// User and system time of the whole process, all its threads included, so the work of both ends
// and of the media library's threads is counted. 1.5 s of user and 0.25 s of system time give
// 1.75.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share ends 7,200,000 ms after `at`, which is the 120 minutes it states. With `at` 30 or 60
// seconds in the past, it stays live far beyond the waits in this bench.
ChatLine liveLine(QString id, qint64 serverId, bool fromMe, Timestamp at) {
    ChatLine line{.id = std::move(id), .at = at, .fromMe = fromMe, .serverId = serverId};
    line.location = ChatLocation{.latitude = 48.1, .longitude = 11.5, .liveUntil = at.plusMillis(7'200'000), .live = true, .liveMinutes = 120};
    return line;
}

// One device: a viewer of every friend's line, or a sharer of its own line `serverId`.
struct Device : LiveLinkHost, LiveLinkChats, LiveLinkShares {
    // The device plays all three roles its LiveLinks asks for, so it passes itself three times.
    // `rtc` is held by reference and must outlive the device.
    Device(qint64 me, GstWebRtc& rtc) : me(me), rtc(rtc) { links = std::make_unique<LiveLinks>(*this, *this, *this); }

    std::shared_ptr<RtcPeerConnection> connection() override { return rtc.createPeerConnection({}); }
    QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
        Json probe{{"from", this->me}, {"id", id.toStdString()}, {"type", type.toStdString()}, {"sdp", sdp.toStdString()}};
        // The addresses travel as one string with a newline between them, and the field is left
        // out when there are none.
        if (!lan.isEmpty()) probe["lan"] = lan.join(u'\n').toStdString();
        if (deliver) deliver(probe, to);
        co_return;
    }
    QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection> connection,
                                                        RtcSessionDescription description) override {
        return DirectSignals::gather(std::move(connection), std::move(description));
    }
    QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan) override {
        return DirectSignals::addLan(std::move(connection), std::move(lan));
    }
    QCoro::Task<> fetch() override { co_return; }
    // The proofs are marked with their sender, not sealed: the bench measures the links.
    QCoro::Task<QString> seal(qint64, QString text) override { co_return QString::number(this->me) + u'>' + text; }
    QCoro::Task<std::optional<QString>> unseal(qint64 from, QString sealed) override {
        // The mark ends in '>', so id 10 doesn't match a text from 101. A text from anyone but
        // `from` gives nullopt, as a failed unsealing would.
        const QString mark = QString::number(from) + u'>';
        if (!sealed.startsWith(mark)) co_return std::nullopt;
        co_return sealed.mid(mark.size());
    }
    bool hidesFrom(qint64) const override { return false; }
    bool inFront() const override { return true; }
    bool signedIn() const override { return true; }

    QStringList shownChats() const override { return QStringList(chats.keys()); }
    std::optional<LiveLinks::ShownChat> chat(const QString& key) const override {
        if (!chats.contains(key)) return std::nullopt;
        // The key is a letter followed by the friend's id, so "u103" gives 103. The lines are
        // passed as a new ChatLines built from the stored ones.
        LiveLinks::ShownChat chat{key.mid(1).toLongLong(), 0, ChatLines(chats[key]), std::nullopt};
        for (const ChatLine& line : chats[key])
            if (!line.fromMe) chat.theirLive = line;
        return chat;
    }
    void updateLine(const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change,
                    bool) override {
        // `change` may decline by returning nullopt; the line then stays as it was and nothing is
        // counted. `fixes` therefore counts the updates really applied.
        for (ChatLine& line : chats[key])
            if (line.id == lineId)
                if (std::optional<ChatLine> changed = change(line)) {
                    line = *changed;
                    ++fixes;
                }
    }

    // The viewer's serverId stays 0, which no line here uses, so the viewer answers that it shares
    // none of them.
    bool isSharing(qint64 id) const override { return id == serverId; }
    std::optional<QString> keyOf(qint64 id) const override {
        if (id != serverId) return std::nullopt;
        return QStringLiteral("u") + QString::number(viewerId);
    }
    std::optional<LiveLocationSharer::Now> nowOf(qint64) const override {
        // The place is the same at each call and only the time is fresh. It differs from the 48.1,
        // 11.5 the lines start with.
        return LiveLocationSharer::Now{LocationFix{.latitude = 48.2, .longitude = 11.6, .accuracy = 5, .speed = std::nullopt,
                                                   .at = Clock::nowUtc()},
                                       1.0, 0.8};
    }
    void linked(qint64, bool) override {}
    bool anyWatched() const override { return false; }

    qint64 me;
    GstWebRtc& rtc;
    qint64 serverId = 0;
    QMap<QString, std::vector<ChatLine>> chats;
    std::function<void(const Json&, qint64)> deliver;
    // Declared after `chats` and `deliver`, so it is destroyed first, while what its host
    // callbacks use still exists.
    std::unique_ptr<LiveLinks> links;
    int fixes = 0;
};

// CPU seconds per second of `count` viewing links once all are open and fed.
double cpuPerSecond(int count, benchmark::State& state) {
    // Declared before the devices, so it outlives all of them.
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Device viewer(viewerId, rtc);
    // Held by pointer so that a device keeps its address when the vector grows; its LiveLinks
    // refers back to it.
    std::vector<std::unique_ptr<Device>> sharers;
    const Timestamp now = Clock::nowUtc();
    for (int i = 0; i < count; ++i) {
        auto sharer = std::make_unique<Device>(100 + i, rtc);
        sharer->serverId = 1000 + i;
        const QString line = QStringLiteral("live-%1").arg(i);
        // The sharer's chat holds two live lines, the viewer's and its own. The viewer's copy of
        // the sharer's line has the same id and serverId but fromMe false, so both ends mean the
        // same share.
        sharer->chats[QStringLiteral("u1")] = {liveLine("viewer-live", 900 + i, false, now.plusMillis(-60'000)),
                                               liveLine(line, sharer->serverId, true, now.plusMillis(-30'000))};
        viewer.chats[QStringLiteral("u") + QString::number(sharer->me)] = {liveLine(line, sharer->serverId, false, now.plusMillis(-30'000))};
        sharers.push_back(std::move(sharer));
    }
    // Probes are routed by device id, and one for an unknown id is dropped. As the timer's
    // context, the receiver's LiveLinks cancels a delivery that is still pending when it is
    // destroyed.
    viewer.deliver = [&](const Json& probe, qint64 to) {
        for (const auto& sharer : sharers)
            if (sharer->me == to) QTimer::singleShot(0, sharer->links.get(), [s = sharer.get(), probe] { s->links->heard(probe); });
    };
    for (const auto& sharer : sharers)
        sharer->deliver = [&viewer](const Json& probe, qint64) {
            QTimer::singleShot(0, viewer.links.get(), [&viewer, probe] { viewer.links->heard(probe); });
        };
    // Only the viewer is set going by hand; the sharers act on the probes they hear.
    viewer.links->review();
    // Waits until every link is fed, so the CPU spent on connecting stays out of the figure. After
    // 60 s the run is given up, and the -1 returned makes main leave out the ratio.
    const bool allFed = testing_support::waitOnEvents([&] {
        for (const auto& sharer : sharers)
            if (!viewer.links->fed(sharer->serverId)) return false;
        return true;
    }, 60s);
    if (!allFed) {
        state.SkipWithError("not every link was fed");
        return -1;
    }
    const int fixesBefore = viewer.fixes;
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The condition is never true, so this runs the event loop for the full five seconds, keeping
    // the links working while they are measured.
    testing_support::waitOnEvents([] { return false; }, measured);
    // Divided by the time that really passed, not the nominal five seconds. 0.25 CPU s over 5 s
    // gives 0.05, and a value above 1 is possible as several threads are counted.
    const double perSecond = (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9);
    std::printf("%d viewing link(s): %.4f CPU s per s, %d fixes taken in %.1f s\n", count, perSecond, viewer.fixes - fixesBefore,
                wall.nsecsElapsed() / 1e9);
    return perSecond;
}

double one = -1, ten = -1;

void BM_OneLink(benchmark::State& state) {
    for (auto _ : state) one = cpuPerSecond(1, state);
    state.counters["cpu_per_s"] = one;
}
// One iteration, as each run sets up its own connections. The library's own time includes that
// setup and the five seconds, so `cpu_per_s` is the figure to read.
BENCHMARK(BM_OneLink)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TenLinks(benchmark::State& state) {
    for (auto _ : state) ten = cpuPerSecond(10, state);
    state.counters["cpu_per_s"] = ten;
}
BENCHMARK(BM_TenLinks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (one > 0 && ten > 0) {
        std::printf("\nCPU time per second of open links:\n");
        // If each link costs the same, ten at 0.5 against one at 0.05 come to ten times; less
        // means the links share some of the work. Both must have been measured, since -1 marks a
        // missing run.
        printRatio("ten viewing links, CPU time a second", ten, "one link (a control)", one);
    }
    return 0;
}
