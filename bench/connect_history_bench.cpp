// The connection history at the sizes long use brings: writing 10,000 rows in one transaction
// against a plain prepared insert of the same rows, and reading 100,000 rows grouped into
// entries (done on every change of the history) against a bare SELECT of them. Each is printed
// as a ratio against its floor, measured in the same run.
// Run by hand: `build/bench/connect_history_bench`.
#include "bench_support.h"
#include "session_share/src/services/connect_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

// Three consecutive rows share a number and differ in member, so 10,000 rows hold 3,334 numbers.
// With salt 10000, row 7 has number 7 / 3 + 10000 = 10002, padded to seven digits as +15550010002,
// and belongs to member 101, "Member 1". The times rise by one millisecond a row.
QList<ConnectRow> rowsOf(int count, int salt) {
    QList<ConnectRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(ConnectRow{.number = QStringLiteral("+1555%1").arg(i / 3 + salt, 7, 10, QLatin1Char('0')),
                               .memberId = 100 + i % 3,
                               .memberName = QStringLiteral("Member %1").arg(i % 3),
                               .lastSeen = QDateTime::fromMSecsSinceEpoch(1700000000000LL + i)});
    return rows;
}

IterationTimes upsertSeconds, insertSeconds, entriesSeconds, selectSeconds;
// Shared by upsertRows and plainInsert and never reset. Each round's salt is 10,000 further on
// while a round uses only 3,334 numbers, so no round meets a number written by an earlier one.
int run = 0;

void upsertRows(benchmark::State& state) {
    QTemporaryDir dir;
    ConnectHistoryDb db;
    db.open(dir.filePath("history.db"));
    for (auto _ : state) {
        // Built before the timer starts, so making the strings and dates is not counted as
        // writing.
        const QList<ConnectRow> rows = rowsOf(10000, 10000 * ++run);
        QElapsedTimer started;
        started.start();
        db.upsert(rows);
        state.SetIterationTime(upsertSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
// With manual time the report uses only what SetIterationTime is given, in seconds; the unit
// changes how it is shown. The three rounds write to one database, which therefore grows from
// round to round.
BENCHMARK(upsertRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void plainInsert(benchmark::State& state) {
    QTemporaryDir dir;
    {
        // The inner block destroys this handle before removeDatabase below, since Qt warns about a
        // connection that is removed while a handle or query still uses it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(dir.filePath("floor.db"));
        db.open();
        // The table has no key or index, so an insert only appends and has no existing row to look
        // for.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (number TEXT, member_id INTEGER, member_name TEXT, "
                                          "last_seen INTEGER)"));
        for (auto _ : state) {
            const QList<ConnectRow> rows = rowsOf(10000, 10000 * ++run);
            QElapsedTimer started;
            started.start();
            // One transaction holds all the inserts; without it SQLite would commit each row on
            // its own, and the floor would mostly measure commits. The timer covers the preparing
            // and the commit too.
            db.transaction();
            {
                // The query's own block ends the statement before the commit.
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"));
                for (const ConnectRow& row : rows) {
                    insert.bindValue(0, row.number);
                    insert.bindValue(1, row.memberId);
                    insert.bindValue(2, row.memberName);
                    insert.bindValue(3, row.lastSeen.toMSecsSinceEpoch());
                    insert.exec();
                }
            }
            db.commit();
            state.SetIterationTime(insertSeconds.add(started.nsecsElapsed() / 1e9));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
}
BENCHMARK(plainInsert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void readEntries(benchmark::State& state) {
    QTemporaryDir dir;
    // The folder is captured by reference, so it has to be declared before the history and outlive
    // it.
    ConnectHistory history([] { return qint64(0); }, [&] { return dir.path(); });
    // Waited for before the timing starts, so the rounds read a history that is already filled:
    // 100,000 rows over 33,334 numbers.
    QCoro::waitFor(history.keep(rowsOf(100000, 0)));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        const QList<ConnectEntry> entries = QCoro::waitFor(history.entries());
        benchmark::DoNotOptimize(entries.size());
        state.SetIterationTime(entriesSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(readEntries)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void bareSelect(benchmark::State& state) {
    QTemporaryDir dir;
    {
        // Fills a file with the same rows as readEntries does, through the same class, and closes
        // this history before the bare connection opens.
        ConnectHistory history([] { return qint64(0); }, [&] { return dir.path(); });
        QCoro::waitFor(history.keep(rowsOf(100000, 0)));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        // The 0 has to match the id that the history's first callback returns above, so that both
        // name the same file.
        db.setDatabaseName(QDir(dir.path()).filePath(ConnectHistory::fileNameFor(0)));
        db.open();
        for (auto _ : state) {
            QElapsedTimer started;
            started.start();
            QSqlQuery query(db);
            // Rows are only stepped through once, so Qt need not keep the earlier ones in memory.
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT number, member_id, member_name, last_seen FROM connect_history"));
            // Adding up every column makes the floor fetch and convert all four values of each
            // row, and passing the sum to DoNotOptimize keeps that work from being dropped.
            qint64 sum = 0;
            while (query.next())
                sum += query.value(0).toString().size() + query.value(1).toLongLong() +
                       query.value(2).toString().size() + query.value(3).toLongLong();
            benchmark::DoNotOptimize(sum);
            state.SetIterationTime(selectSeconds.add(started.nsecsElapsed() / 1e9));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
}
BENCHMARK(bareSelect)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    // The means are filled while the benchmarks run, so the ratios can only be printed after them.
    printRatio("writing 10,000 rows", upsertSeconds.mean(), "a plain prepared insert", insertSeconds.mean());
    printRatio("the entries of 100,000 rows", entriesSeconds.mean(), "a bare SELECT", selectSeconds.mean());
    return 0;
}
