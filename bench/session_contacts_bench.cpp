// The session contacts section's work at the sizes a full session brings: the visible mutual
// contacts of 10,000 with labels for a three-word search, which runs on every redraw, against
// one plain substring scan over the same names; the holder index of 10,000 mutual contacts
// among 11 people against a plain map of the same numbers, and the cached index when nothing
// changed; and grouping 1,000 received contacts against one pass over them. Each is printed as
// a ratio against its floor, measured in the same run.
// Run by hand: `build/bench/session_contacts_bench`.
#include "ratio_reporter.h"
#include "session_share/src/ui/contact_flows.h"
#include "session_share/src/ui/mutual_contacts_section.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int peerCount = 11;

MatchResult bigResult() {
    MatchResult result;
    for (int seat = 0; seat < peerCount; ++seat)
        result.peers.append(PeerSummary{.name = QStringLiteral("Person %1").arg(seat), .seat = seat + 1});
    for (int i = 0; i < 10000; ++i) {
        MutualContact contact;
        contact.entry.id = QStringLiteral("vcf%1").arg(i);
        contact.entry.name = QStringLiteral("Contact %1 Lastname%2").arg(i).arg(i % 97);
        contact.numbers = {QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0'))};
        contact.digests = {QStringLiteral("d%1").arg(i)};
        for (int peer = 0; peer < peerCount; ++peer)
            if ((i + peer) % 3 == 0) {
                contact.peers.append(peer);
                contact.labels.append(PeerLabel{.peer = peer, .label = QStringLiteral("Label %1 of %2").arg(i).arg(peer)});
            }
        result.mutual.append(contact);
    }
    return result;
}

QList<Participant> people() {
    QList<Participant> list;
    for (int seat = 1; seat <= peerCount; ++seat)
        list.append(Participant{.id = QStringLiteral("p%1").arg(seat), .hashes = QSet<QString>{}});
    return list;
}

const MatchResult& result() {
    static const MatchResult made = bigResult();
    return made;
}

IterationTimes visibleSeconds, scanSeconds, indexSeconds, mapSeconds, hitSeconds, mergeSeconds, passSeconds;

template <typename F>
void timed(benchmark::State& state, IterationTimes& seconds, F work) {
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        work();
        state.SetIterationTime(seconds.add(started.nsecsElapsed() / 1e9));
    }
}

void visibleForSearch(benchmark::State& state) {
    timed(state, visibleSeconds, [] {
        benchmark::DoNotOptimize(visibleMutual(result(), {3}, false, QStringLiteral("contact lastname1 label")).size());
    });
}
BENCHMARK(visibleForSearch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void plainScan(benchmark::State& state) {
    timed(state, scanSeconds, [] {
        int hits = 0;
        for (const MutualContact& contact : result().mutual)
            hits += contact.entry.name.contains(QStringLiteral("lastname1"), Qt::CaseInsensitive);
        benchmark::DoNotOptimize(hits);
    });
}
BENCHMARK(plainScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void buildIndex(benchmark::State& state) {
    const QList<Participant> ready = people();
    timed(state, indexSeconds, [&] { benchmark::DoNotOptimize(holderIndex(ready, result()).size()); });
}
BENCHMARK(buildIndex)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void plainMap(benchmark::State& state) {
    timed(state, mapSeconds, [] {
        QHash<QString, int> map;
        for (const MutualContact& contact : result().mutual)
            for (const QString& number : contact.numbers) map.insert(number, int(contact.peers.size()));
        benchmark::DoNotOptimize(map.size());
    });
}
BENCHMARK(plainMap)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void cachedIndex(benchmark::State& state) {
    const QList<Participant> everyone = people();
    const std::optional<MatchResult> current = result();
    HolderIndexCache cache;
    cache.of(everyone, current);
    timed(state, hitSeconds, [&] { benchmark::DoNotOptimize(cache.of(everyone, current).size()); });
}
BENCHMARK(cachedIndex)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

QList<SharedContact> receivedList() {
    QList<SharedContact> list;
    for (int i = 0; i < 1000; ++i)
        list.append(SharedContact{.senderName = QStringLiteral("Person %1").arg(i % peerCount),
                                  .senderSeat = i % peerCount,
                                  .name = QStringLiteral("Shared %1").arg(i),
                                  .number = QStringLiteral("+1 (555) %1").arg(i % 700, 7, 10, QLatin1Char('0'))});
    return list;
}

void mergeReceived(benchmark::State& state) {
    const QList<SharedContact> received = receivedList();
    timed(state, mergeSeconds, [&] { benchmark::DoNotOptimize(mergeShared(received).size()); });
}
BENCHMARK(mergeReceived)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void onePass(benchmark::State& state) {
    const QList<SharedContact> received = receivedList();
    timed(state, passSeconds, [&] {
        qsizetype sum = 0;
        for (const SharedContact& contact : received) sum += contact.number.size() + contact.name.size();
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(onePass)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nvisible of 10,000 for three words: %.2f ms (%.1fx a plain substring scan, %.2f ms; a frame is 16 ms)",
                visibleSeconds.mean() * 1000, ratio(visibleSeconds.mean(), scanSeconds.mean()), scanSeconds.mean() * 1000);
    std::printf("\nholder index of 10,000 among 11: %.2f ms (%.1fx a plain map, %.2f ms); cached: %.3f ms (%.3fx)",
                indexSeconds.mean() * 1000, ratio(indexSeconds.mean(), mapSeconds.mean()), mapSeconds.mean() * 1000, hitSeconds.mean() * 1000,
                ratio(hitSeconds.mean(), mapSeconds.mean()));
    std::printf("\ngrouping 1,000 received: %.3f ms (%.1fx one pass, %.3f ms)\n", mergeSeconds.mean() * 1000,
                ratio(mergeSeconds.mean(), passSeconds.mean()), passSeconds.mean() * 1000);
    return 0;
}
