// The contact stores at the sizes members bring: checking and encoding 10,000 backup objects,
// comparing 10,000 contacts with 10,000 others that share a third, and the automatic backup's
// fingerprint of 10,000 contacts, the storage page's search of three stores of 10,000 for one
// keystroke, and remembering one person among 5,000 trusted contacts. Each is printed as a ratio against a floor measured in the
// same run. Run by hand: `build/bench/contact_stores_bench`.
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/contacts_backup_service.h"
#include "contact_stores/src/contacts_compare.h"
#include "contact_stores/src/store_matches.h"
#include "device/src/trusted_contacts.h"
#include "platform/src/preferences.h"
#include "ratio_reporter.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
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

IterationTimes sanitiseSeconds, dumpSeconds, compareSeconds, hashSetSeconds, printSeconds, plainHashSeconds;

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
        state.SetIterationTime(sanitiseSeconds.add(started.nsecsElapsed() / 1e9));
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
        state.SetIterationTime(dumpSeconds.add(started.nsecsElapsed() / 1e9));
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
        state.SetIterationTime(compareSeconds.add(started.nsecsElapsed() / 1e9));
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
        state.SetIterationTime(hashSetSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(twoNumberSets)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void fingerprint(benchmark::State& state) {
    const QList<ContactEntry> list = entries(0);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(ContactsAutoBackup::fingerprint(list).size());
        state.SetIterationTime(printSeconds.add(started.nsecsElapsed() / 1e9));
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
        state.SetIterationTime(plainHashSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(hashTheBytes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

IterationTimes searchSeconds, scanSeconds, rememberSeconds, writeSeconds;
constexpr int kTrusted = 5000;

// One keystroke on the storage page: each of three stores searched for a name and its digits.
void searchThreeStores(benchmark::State& state) {
    const QList<QList<ContactEntry>> stores{entries(0), entries(kCount / 2), entries(kCount)};
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        qsizetype found = 0;
        for (const QList<ContactEntry>& store : stores) found += storeMatches(store, QStringLiteral("person 12")).size();
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(searchSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(searchThreeStores)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: the same names, already lower-cased, scanned for the text.
void scanTheNames(benchmark::State& state) {
    QStringList names;
    for (int from : {0, kCount / 2, kCount})
        for (const ContactEntry& entry : entries(from)) names.append(entry.name.toLower());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        qsizetype found = 0;
        for (const QString& name : names) found += name.contains(QStringLiteral("person 12"));
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(scanSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(scanTheNames)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

TrustedContact trustedOf(int i) {
    TrustedContact record;
    record.number = numberOf(i);
    record.name = QStringLiteral("Person %1").arg(i);
    record.lastSeen = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    record.appOpen = true;
    return record;
}

void rememberAmongMany(benchmark::State& state) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    Json array = Json::array();
    for (int i = 0; i < kTrusted; ++i) array.push_back(trustedOf(i).toJson());
    prefs.setText(TrustedContacts::prefKey, QString::fromUtf8(json::dump(array)));
    TrustedContacts contacts(prefs);
    waitForTask(contacts.load());
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        waitForTask(contacts.remember(trustedOf(next++ % kTrusted)));
        state.SetIterationTime(rememberSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(rememberAmongMany)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: the same array written to the same preference.
void writeTheArray(benchmark::State& state) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    Json array = Json::array();
    for (int i = 0; i < kTrusted; ++i) array.push_back(trustedOf(i).toJson());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        prefs.setText(TrustedContacts::prefKey, QString::fromUtf8(json::dump(array)));
        state.SetIterationTime(writeSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(writeTheArray)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nsanitise and encode %d backup objects: %.1f ms (%.1fx a plain JSON dump, %.1f ms)", kCount,
                sanitiseSeconds.mean() * 1000, ratio(sanitiseSeconds.mean(), dumpSeconds.mean()), dumpSeconds.mean() * 1000);
    std::printf("\ncompare %d with %d contacts, a third in common: %.1f ms (%.1fx two hash sets of their numbers, %.1f ms)",
                kCount, kCount, compareSeconds.mean() * 1000, ratio(compareSeconds.mean(), hashSetSeconds.mean()), hashSetSeconds.mean() * 1000);
    std::printf("\nfingerprint of %d contacts: %.1f ms (%.1fx hashing the same bytes, %.2f ms)", kCount,
                printSeconds.mean() * 1000, ratio(printSeconds.mean(), plainHashSeconds.mean()), plainHashSeconds.mean() * 1000);
    std::printf("\none keystroke's search of three stores of %d: %.2f ms (%.1fx scanning the names, %.2f ms; a frame is 16 ms)",
                kCount, searchSeconds.mean() * 1000, ratio(searchSeconds.mean(), scanSeconds.mean()), scanSeconds.mean() * 1000);
    std::printf("\nremembering one of %d trusted contacts and saving: %.2f ms (%.1fx writing the array, %.2f ms)\n",
                kTrusted, rememberSeconds.mean() * 1000, ratio(rememberSeconds.mean(), writeSeconds.mean()), writeSeconds.mean() * 1000);
    return 0;
}
