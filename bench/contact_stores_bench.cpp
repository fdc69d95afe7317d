// The contact stores at the sizes members bring: checking and encoding 10,000 backup objects,
// comparing 10,000 contacts with 10,000 others that share a third, and the automatic backup's
// fingerprint of 10,000 contacts. Each is printed as a ratio against a floor measured in the
// same run. Run by hand: `build/bench/contact_stores_bench`.
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/contacts_backup_service.h"
#include "contact_stores/src/contacts_compare.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kCount = 10000;

QString numberOf(int i) { return QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0')); }

// Contact i has one or two numbers; `from` shifts the range so two lists can share a part.
QList<ContactEntry> entries(int from) {
    QList<ContactEntry> list;
    list.reserve(kCount);
    for (int i = from; i < from + kCount; ++i) {
        QStringList numbers{numberOf(i)};
        if (i % 2) numbers.append(numberOf(i + 5000000));
        ContactInfo info;
        info.phones = {LabeledPhone{numbers.first(), QStringLiteral("mobile")}};
        info.notes = QStringLiteral("met at the fair");
        list.append(ContactEntry{QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i), numbers,
                                 std::nullopt, info});
    }
    return list;
}

double sanitiseSeconds = 0, dumpSeconds = 0, compareSeconds = 0, hashSetSeconds = 0, printSeconds = 0,
       plainHashSeconds = 0;

void sanitiseAndEncode(benchmark::State& state) {
    QList<Json> objects;
    for (const ContactEntry& entry : entries(0)) objects.append(ContactsBackupService::outgoing(entry));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        Json list = Json::array();
        for (const Json& object : objects)
            if (std::optional<Json> kept = ContactsBackupService::sanitise(object)) list.push_back(std::move(*kept));
        benchmark::DoNotOptimize(json::dump(Json{{"contacts", list}}).size());
        sanitiseSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(sanitiseSeconds);
    }
}
BENCHMARK(sanitiseAndEncode)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void plainDump(benchmark::State& state) {
    Json list = Json::array();
    for (const ContactEntry& entry : entries(0)) list.push_back(ContactsBackupService::outgoing(entry));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(json::dump(Json{{"contacts", list}}).size());
        dumpSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(dumpSeconds);
    }
}
BENCHMARK(plainDump)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void compareStores(benchmark::State& state) {
    const QList<ContactEntry> a = entries(0);
    const QList<ContactEntry> b = entries(kCount * 2 / 3);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(ContactsCompare::compute(a, b).same);
        compareSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(compareSeconds);
    }
}
BENCHMARK(compareStores)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void twoNumberSets(benchmark::State& state) {
    const QList<ContactEntry> a = entries(0);
    const QList<ContactEntry> b = entries(kCount * 2 / 3);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        QSet<QString> first, second;
        for (const ContactEntry& entry : a)
            for (const QString& number : entry.numbers) first.insert(number);
        for (const ContactEntry& entry : b)
            for (const QString& number : entry.numbers) second.insert(number);
        benchmark::DoNotOptimize(first.size() + second.size());
        hashSetSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(hashSetSeconds);
    }
}
BENCHMARK(twoNumberSets)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void fingerprint(benchmark::State& state) {
    const QList<ContactEntry> list = entries(0);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(ContactsAutoBackup::fingerprint(list).size());
        printSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(printSeconds);
    }
}
BENCHMARK(fingerprint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same lines, already made and sorted, hashed with FNV-1a.
void hashTheBytes(benchmark::State& state) {
    QStringList lines;
    for (const ContactEntry& entry : entries(0)) lines.append(entry.name + QLatin1Char('|') + entry.numbers.join(','));
    std::sort(lines.begin(), lines.end());
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        quint32 hash = 0x811C9DC5u;
        for (const char byte : bytes) hash = (hash ^ quint8(byte)) * 0x01000193u;
        benchmark::DoNotOptimize(hash);
        plainHashSeconds = started.nsecsElapsed() / 1e9;
        state.SetIterationTime(plainHashSeconds);
    }
}
BENCHMARK(hashTheBytes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

double ratio(double value, double floor) { return value / std::max(floor, 1e-9); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nsanitise and encode %d backup objects: %.1f ms (%.1fx a plain JSON dump, %.1f ms)", kCount,
                sanitiseSeconds * 1000, ratio(sanitiseSeconds, dumpSeconds), dumpSeconds * 1000);
    std::printf("\ncompare %d with %d contacts, a third in common: %.1f ms (%.1fx two hash sets of their numbers, %.1f ms)",
                kCount, kCount, compareSeconds * 1000, ratio(compareSeconds, hashSetSeconds), hashSetSeconds * 1000);
    std::printf("\nfingerprint of %d contacts: %.1f ms (%.1fx hashing the same bytes, %.2f ms)\n", kCount,
                printSeconds * 1000, ratio(printSeconds, plainHashSeconds), plainHashSeconds * 1000);
    return 0;
}
