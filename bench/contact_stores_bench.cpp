// The contact stores at the sizes members bring: checking and encoding 10,000 backup objects,
// comparing 10,000 contacts with 10,000 others that share a third, and the automatic backup's
// fingerprint of 10,000 contacts, the storage page's search of three stores of 10,000 for one
// keystroke, and remembering one person among 5,000 trusted contacts. Each is printed as a ratio against a floor measured in the
// same run. Run by hand: `build/bench/contact_stores_bench`.
#include "bench_support.h"
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/contacts_backup_service.h"
#include "contact_stores/src/contacts_compare.h"
#include "contact_stores/src/store_matches.h"
#include "device/src/trusted_contacts.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kCount = 10000;

// Seven digits, padded with zeros: numberOf(42) is +15550000042. From 10,000,000 up the number
// would grow a digit.
QString numberOf(int i) { return QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0')); }

// Contact i has one or two numbers; `from` shifts the range so two lists can share a part.
QList<ContactEntry> entries(int from) {
    QList<ContactEntry> list;
    list.reserve(kCount);
    for (int i = from; i < from + kCount; ++i) {
        QStringList numbers{numberOf(i)};
        // Odd contacts get a second number, offset by 5,000,000 so that it can't meet a first
        // number, as i stays below 20,000 here. Contact 1 has +15550000001 and +15555000001.
        if (i % 2) numbers.append(numberOf(i + 5000000));
        ContactInfo info;
        info.phones = {LabeledPhone{numbers.first(), QStringLiteral("mobile")}};
        info.notes = QStringLiteral("met at the fair");
        list.append(ContactEntry{QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i), numbers,
                                 std::nullopt, info});
    }
    return list;
}

// Filled by the benchmarks and read by main after they have run. The value add() hands back goes
// to SetIterationTime, so one expression feeds both the library's figures and the ratios.
IterationTimes sanitiseSeconds, dumpSeconds, compareSeconds, hashSetSeconds, printSeconds, plainHashSeconds;

void sanitiseAndEncode(benchmark::State& state) {
    QList<Json> objects;
    // The objects are made before the clock starts, so only checking, gathering and encoding are
    // timed.
    for (const ContactEntry& entry : entries(0)) objects.append(ContactsBackupService::outgoing(entry));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        Json list = Json::array();
        // An object that sanitise turns down comes back as an empty optional and is left out of
        // the array; a kept one is moved in, which saves another deep copy.
        for (const Json& object : objects)
            if (std::optional<Json> kept = ContactsBackupService::sanitise(object)) list.push_back(std::move(*kept));
        benchmark::DoNotOptimize(json::dump(Json{{"contacts", list}}).size());
        state.SetIterationTime(sanitiseSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(sanitiseAndEncode)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void plainDump(benchmark::State& state) {
    // The array is built once, outside the loop, so the floor is the dump alone, and what the
    // ratio shows above it is the cost of checking and gathering.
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
    // 10000 * 2 / 3 is 6666 in integers, so b runs from 6666 to 16665 and shares 6666 to 9999 with
    // a: 3,334 contacts.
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
        // The sets start empty inside the timed part with no reserve, so their growth is counted.
        // Each list brings 15,000 numbers, one from every contact and a second from the odd ones.
        // The sets are destroyed after the time is read.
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

// The floor: the same work plainly, each contact's line made, the lines sorted, joined and
// hashed with FNV-1a.
void hashTheBytes(benchmark::State& state) {
    const QList<ContactEntry> list = entries(0);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        QStringList lines;
        lines.reserve(list.size());
        for (const ContactEntry& entry : list) {
            // A copy, since entry is const and the sort works in place. Sorting makes the line
            // independent of the order of the numbers; contact 1 gives Person
            // 1|+15550000001,+15555000001.
            QStringList numbers = entry.numbers;
            numbers.sort();
            lines.append(entry.name + QLatin1Char('|') + numbers.join(','));
        }
        // With the lines sorted as well, the same contacts in another order hash to the same
        // value.
        std::sort(lines.begin(), lines.end());
        const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
        quint32 hash = 0x811C9DC5u;
        // The cast to quint8 matters where char is signed: a UTF-8 byte above 0x7F would otherwise
        // be sign-extended and flip the upper 24 bits of the hash. The product wraps modulo 2^32,
        // as unsigned arithmetic does.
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
    // The stores hold contacts 0 to 9999, 5000 to 14999 and 10000 to 19999, so the middle one
    // shares half its contacts with each of the others.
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

// The floor: the same stores' names scanned plainly for the text, ignoring case, and the
// matching contacts kept, as the search hands them on.
void scanTheNames(benchmark::State& state) {
    const QList<QList<ContactEntry>> stores{entries(0), entries(kCount / 2), entries(kCount)};
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        qsizetype found = 0;
        for (const QList<ContactEntry>& store : stores) {
            QList<ContactEntry> matches;
            // The text fits names whose number starts with 12: 111 in the first store (12, 120 to
            // 129, 1200 to 1299) and 12000 to 12999 in each of the other two, so found ends at
            // 2,111.
            for (const ContactEntry& entry : store)
                if (entry.name.contains(QStringLiteral("person 12"), Qt::CaseInsensitive)) matches.append(entry);
            found += matches.size();
        }
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(scanSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(scanTheNames)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

TrustedContact trustedOf(int i) {
    TrustedContact record;
    record.number = numberOf(i);
    record.name = QStringLiteral("Person %1").arg(i);
    // A fixed time keeps the record for a given i identical from call to call and from run to run.
    record.lastSeen = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    record.appOpen = true;
    return record;
}

void rememberAmongMany(benchmark::State& state) {
    // The order of these locals matters: destruction runs backwards, so contacts goes before the
    // preferences it was built on, and those go before the folder their file path points into.
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    Json array = Json::array();
    for (int i = 0; i < kTrusted; ++i) array.push_back(trustedOf(i).toJson());
    // The array has to be in the preference before load() runs, since this is how the 5,000
    // records are handed to contacts.
    prefs.setText(TrustedContacts::prefKey, QString::fromUtf8(json::dump(array)));
    TrustedContacts contacts(prefs);
    waitForTask(contacts.load());
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        // Waiting inside the timed part counts the whole task, not just its start. Over 20
        // iterations next runs from 0 to 19, so each number passed is one the seeded array already
        // holds.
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
        // Encoding is timed together with the write, while building the array is not.
        prefs.setText(TrustedContacts::prefKey, QString::fromUtf8(json::dump(array)));
        state.SetIterationTime(writeSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(writeTheArray)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last, after the application object.
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // This call fills the times whose means are printed below, so it has to come before the first
    // printRatio.
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    printRatio(QStringLiteral("sanitise and encode %1 backup objects").arg(kCount).toStdString(), sanitiseSeconds.mean(),
               "a plain JSON dump", dumpSeconds.mean());
    // A single arg() replaces every %1, so the count appears twice in this label.
    printRatio(QStringLiteral("compare %1 with %1 contacts, a third in common").arg(kCount).toStdString(), compareSeconds.mean(),
               "two hash sets of their numbers", hashSetSeconds.mean());
    printRatio(QStringLiteral("fingerprint of %1 contacts").arg(kCount).toStdString(), printSeconds.mean(),
               "its lines made, sorted and hashed plainly", plainHashSeconds.mean());
    printRatio(QStringLiteral("one keystroke's search of three stores of %1 (a frame is 16 ms)").arg(kCount).toStdString(),
               searchSeconds.mean(), "a plain scan of the names", scanSeconds.mean());
    printRatio(QStringLiteral("remembering one of %1 trusted contacts and saving").arg(kTrusted).toStdString(),
               rememberSeconds.mean(), "writing the array", writeSeconds.mean());
    return 0;
}
