// The contact colours at the sizes the lists draw: the colour of 1,000 rows, as every redraw
// asks it, against 1,000 plain hash look-ups; and ranking 10,000 contact-use counts against
// sorting the same pairs. Each is printed as a ratio against its floor, measured in the same run.
// Run by hand: `build/bench/contact_colours_bench`.
#include "bench_support.h"
#include "device/src/contacts_cache.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/contact_palettes.h"
#include "platform/src/preferences.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

constexpr int kContacts = 10000;
constexpr int kRows = 1000;

// Ids and numbers come from the index alone, so separate lists agree on a contact without sharing
// data: index 42 is vcf42 with +15550000042.
QString idOf(int i) { return QStringLiteral("vcf%1").arg(i); }
QString numberOf(int i) { return QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0')); }

// Ten thousand contacts, each used a different number of times, and the colours attached.
struct Setup {
    // Members are built in this order and later ones hold on to earlier ones: the preferences need
    // the folder's path, and the colours need the preferences, store, palettes and lifecycle.
    // Moving a member above what it is given would pass on something not yet built.
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    PlatformChannels channels;
    VeltoSharedStore store{prefs, channels};
    ContactPalettes palettes{prefs, store};
    AppLifecycle lifecycle;
    ContactsCache cache;
    ContactColours colours{prefs, store, palettes, lifecycle};
    ContactUses uses;

    Setup() {
        QList<RawContact> list;
        for (int i = 0; i < kContacts; ++i) {
            list.append(RawContact{idOf(i), QStringLiteral("Person %1").arg(i), {numberOf(i)}, {}, {}, 0});
            // Counts run from 1 to 5000. As 7919 and 5000 share no factor, each count falls to
            // exactly two contacts, 5,000 apart: vcf1 and vcf5001 both get 7919 % 5000 + 1 = 2920.
            uses.insert(idOf(i), (i * 7919) % 5000 + 1);
        }
        cache.useContacts(list);
        waitForTask(cache.load(QStringLiteral("1")));
        cache.setFrequency(uses);
        // Attached once the cache has its contacts and counts, with each task finished before the
        // next step.
        waitForTask(colours.attach(cache));
        // A few chosen colours, as a member has them.
        for (int i = 0; i < 20; ++i)
            waitForTask(colours.choose(ContactColour::fromHue(i * 17), idOf(i * 31), QString(), {numberOf(i * 31)}));
    }
};

// Built on the first call, which the benchmarks make ahead of their timed loops, and then shared
// by them. It is never deleted, so its Qt members are not torn down after the application object
// in main has gone.
Setup& setup() {
    static Setup* made = new Setup();
    return *made;
}

IterationTimes ofSeconds, hashSeconds, rankSeconds, sortSeconds;

struct Row {
    QString id;
    QString name;
    QStringList numbers;
};

// Ids, names and numbers match the first 1,000 contacts of Setup, so each row stands for a known
// contact. The 20 contacts with a chosen colour, vcf0 to vcf589 in steps of 31, are all among
// them.
QList<Row> rows() {
    QList<Row> rows;
    for (int i = 0; i < kRows; ++i) rows.append({idOf(i), QStringLiteral("Person %1").arg(i), {numberOf(i)}});
    return rows;
}

void colourOfRows(benchmark::State& state) {
    Setup& s = setup();
    const QList<Row> shown = rows();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int coloured = 0;
        // Adds one for each row that has a colour; the count gives the loop a result that must be
        // worked out.
        for (const Row& row : shown) coloured += s.colours.of(row.id, row.name, row.numbers).has_value();
        benchmark::DoNotOptimize(coloured);
        state.SetIterationTime(ofSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(colourOfRows)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

void plainHashLookups(benchmark::State& state) {
    QHash<QString, int> held;
    // Holds 40 ids from vcf0 to vcf9750 in steps of 250. Only vcf0, vcf250, vcf500 and vcf750 are
    // among the rows, so 4 look-ups hit and 996 miss.
    for (int i = 0; i < 40; ++i) held.insert(idOf(i * 250), i);
    const QList<Row> shown = rows();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        for (const Row& row : shown) found += held.contains(row.id);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(hashSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainHashLookups)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

void rankUses(benchmark::State& state) {
    Setup& s = setup();
    int round = 0;
    for (auto _ : state) {
        // Every round moves one contact to the top, so the ranking changes and is saved.
        ContactUses uses = s.uses;
        // Starts from the unchanged counts each round, so the contact raised before falls back.
        // 100000 is above the highest ordinary count of 5000: round 0 puts vcf0 first, round 1
        // puts vcf1 first and returns vcf0 to 1. Copying and changing the counts stays outside the
        // timer.
        uses.insert(idOf(round++ % kContacts), 100000);
        QElapsedTimer started;
        started.start();
        s.cache.setFrequency(std::move(uses));
        state.SetIterationTime(rankSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(rankUses)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void sortPairs(benchmark::State& state) {
    const ContactUses& uses = setup().uses;
    for (auto _ : state) {
        // Filled afresh each round because the sort works in place; a second round would otherwise
        // sort a list already in order. The filling is not timed.
        QList<std::pair<QString, qint64>> pairs;
        for (auto use = uses.cbegin(); use != uses.cend(); ++use) pairs.append({use.key(), use.value()});
        QElapsedTimer started;
        started.start();
        // Highest count first, and equal counts by id, which gives the tied pairs a fixed order:
        // vcf1 comes before vcf5001. Ids compare as text, so vcf10 would come before vcf2.
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        benchmark::DoNotOptimize(pairs.size());
        state.SetIterationTime(sortSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(sortPairs)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    // Both sides of each ratio handle the same number of items, 1,000 rows here and 10,000 counts
    // below, so the means compare directly.
    printRatio(QStringLiteral("the colours of %1 rows").arg(kRows).toStdString(), ofSeconds.mean(), "plain hash look-ups",
               hashSeconds.mean());
    printRatio(QStringLiteral("ranking %1 uses").arg(kContacts).toStdString(), rankSeconds.mean(), "sorting the same pairs",
               sortSeconds.mean());
    return 0;
}
