// The past connections card at the sizes long use brings. The card loads on every change of the
// history, so its load (reading the entries and drawing the first rows) is timed at 1,000, 10,000
// and 100,000 rows against a bare SELECT of the same rows in the same run; and its search filter
// over 10,000 entries with a three-word search against one substring scan of the same names.
// Run by hand: `build/bench/past_connections_bench`.
#include "bench_support.h"
#include "session_share/src/services/connect_history.h"
#include "session_share/src/ui/past_connections_card.h"
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace velto;

namespace {

// These sizes are also the keys under which main looks up loadSeconds and selectSeconds, so they
// must match the Arg values that cardLoad and bareSelect are registered with. A size listed here
// alone would give main a map entry with no samples in it.
const int sizes[] = {1000, 10000, 100000};

// Rows come in pairs that share a number, with members 100 and 101: rows 0 and 1 are both
// +15550000000, and rows 50 and 51 are both +15550000025. So 20,000 rows carry 10,000 distinct
// numbers. The times rise by one millisecond a row, so no two rows tie.
QList<ConnectRow> rowsOf(int count) {
    QList<ConnectRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(ConnectRow{.number = QStringLiteral("+1555%1").arg(i / 2, 7, 10, QLatin1Char('0')),
                               .memberId = 100 + i % 2,
                               .memberName = QStringLiteral("Member %1 Ann").arg(i % 50),
                               .lastSeen = QDateTime::fromMSecsSinceEpoch(1700000000000LL + i)});
    return rows;
}

// One history file per size, written once.
struct Kept {
    // Declared before the history so that it is destroyed after it: the folder must still exist
    // while the history lets go of its file.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<ConnectHistory> history;
};
// Shared by cardLoad and bareSelect, so both time the very same file. It is a global, so main
// empties it by hand before the application object goes.
std::map<int, Kept> kept;
// Fills the history on the first call for a size and hands back the same one afterwards. The
// reference stays good when other sizes are added, because a std::map does not move its elements.
Kept& keptOf(int rows) {
    Kept& one = kept[rows];
    if (!one.history) {
        QTemporaryDir* dir = one.dir.get();
        // bareSelect finds the file by the same 0 and the same folder, so a change to either
        // callback has to be made there too.
        one.history = std::make_unique<ConnectHistory>([] { return qint64(0); }, [dir] { return dir->path(); });
        // Blocks until the rows are written. Both callers do this before their timed loop, so the
        // writing is in neither figure.
        QCoro::waitFor(one.history->keep(rowsOf(rows)));
    }
    return one;
}

// Filled by the timed loops and read by main once all the benchmarks have run; the two maps are
// keyed by row count.
std::map<int, IterationTimes> loadSeconds, selectSeconds;
IterationTimes filterSeconds, scanSeconds;

void cardLoad(benchmark::State& state) {
    const int rows = int(state.range(0));
    Kept& kept = keptOf(rows);
    QWidget host;
    Theme::provide(&host, AppTheme::light());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        // The clock covers building the card and turning the event loop until it reports itself
        // loaded, which is the wait a member would see.
        auto* card = new PastConnectionsCard(kept.history.get(), nullptr, &host);
        while (!card->isLoaded()) QCoreApplication::processEvents();
        state.SetIterationTime(loadSeconds[rows].add(started.nsecsElapsed() / 1e9));
        // Deleted after the time is taken, so tearing down the rows is not counted and the next
        // round starts with no old card under the host.
        delete card;
    }
}
BENCHMARK(cardLoad)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void bareSelect(benchmark::State& state) {
    const int rows = int(state.range(0));
    Kept& kept = keptOf(rows);
    {
        // The inner block ends the life of this handle before removeDatabase is called below; Qt
        // warns that a connection is still in use if a handle to it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(QDir(kept.dir->path()).filePath(ConnectHistory::fileNameFor(0)));
        db.open();
        for (auto _ : state) {
            QElapsedTimer started;
            started.start();
            QSqlQuery query(db);
            // Lets the driver drop each row once it has been read instead of caching it, which
            // keeps the floor low.
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT number, member_id, member_name, last_seen FROM connect_history"));
            // Every column is read and converted, as reading an entry would need, and the sum
            // gives the compiler a result it cannot discard.
            qint64 sum = 0;
            while (query.next())
                sum += query.value(0).toString().size() + query.value(1).toLongLong() +
                       query.value(2).toString().size() + query.value(3).toLongLong();
            benchmark::DoNotOptimize(sum);
            state.SetIterationTime(selectSeconds[rows].add(started.nsecsElapsed() / 1e9));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
}
BENCHMARK(bareSelect)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

QList<ConnectEntry> tenThousandEntries() {
    // Grouped once and kept; later calls return a copy that shares the same data, so asking for it
    // costs next to nothing.
    static const QList<ConnectEntry> entries = ConnectHistory::grouped(rowsOf(20000));
    return entries;
}

void searchFilter(benchmark::State& state) {
    const QList<ConnectEntry> entries = tenThousandEntries();
    const auto names = [](const QString& number) { return number; };
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        // Each entry holds all three words: "member" and "ann" are in every name, and 555 is in
        // every number. The callback returns the number unchanged, so no real lookup is timed.
        const QList<ConnectEntry> matching = matchingPastConnections(entries, QStringLiteral("member ann 555"), names);
        benchmark::DoNotOptimize(matching.size());
        state.SetIterationTime(filterSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(searchFilter)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void substringScan(benchmark::State& state) {
    const QList<ConnectEntry> entries = tenThousandEntries();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        qsizetype found = 0;
        for (const ConnectEntry& entry : entries)
            for (const ConnectRow& row : entry.rows)
                if (row.memberName.contains(QStringLiteral("ann"), Qt::CaseInsensitive)) {
                    ++found;
                    // Every name contains "Ann", so the scan stops at the first row of each entry
                    // and the floor is one comparison per entry.
                    break;
                }
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(scanSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(substringScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Qt reads this when the application is constructed, so it has to be set first. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The card's fold state goes to a home of the bench's own, never the member's.
    QTemporaryDir home;
    qputenv("VELTO_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const int rows : sizes)
        printRatio(QStringLiteral("the card's load of %1 rows").arg(rows).toStdString(), loadSeconds[rows].mean(), "a bare SELECT",
                   selectSeconds[rows].mean());
    printRatio("a three-word search over 10,000 entries", filterSeconds.mean(), "one substring scan", scanSeconds.mean());
    std::fflush(stdout);
    // The histories close their databases while the application still runs.
    kept.clear();
    return 0;
}
