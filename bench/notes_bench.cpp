// Measures the notes text and sheet evaluation against floors measured in the same run, and
// prints each as a ratio: reading and writing a note of 500,000 characters and a note holding
// one sheet of 26 by 999 cells, against splitting the same text into lines and joining them
// again (the editor does both on every keep); computing every cell of a full 26 by 999 grid
// whose last column sums whole columns, against as many plain constants; and the longest chain
// of references the grid allows (25,974 cells), against as many constants.
// Run by hand: `build/bench/notes_bench`.
#include "bench_support.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/models/sheet_values.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

using namespace velto;

namespace {

constexpr int rows = 999;
constexpr int columns = 26;

// Paragraphs, check lists under titles, a small sheet and a document now and then, to about
// 500,000 characters.
QString longNote() {
    QStringList lines;
    qsizetype size = 0;
    for (int part = 0; size < 500'000; ++part) {
        QStringList piece;
        switch (part % 4) {
        case 0:
            piece << QStringLiteral("A paragraph of notes about part %1, written the way people write them down.").arg(part)
                  << QStringLiteral("It runs on for a second line, with a few more words in it.") << QString();
            break;
        case 1:
            piece << QStringLiteral("[[list:Things for part %1]]").arg(part);
            for (int item = 0; item < 6; ++item)
                piece << QStringLiteral("- [%1] item %2 of the list").arg(item % 2 ? u'x' : u' ').arg(item);
            break;
        case 2:
            piece << QStringLiteral("```sheet Costs %1").arg(part) << QStringLiteral("rent\t500\t=B1*12")
                  << QStringLiteral("food\t250\t=B2*12") << QStringLiteral("total\t=SUM(B1:B2)\t=SUM(C1:C2)")
                  << QStringLiteral("```");
            break;
        case 3:
            piece << QStringLiteral("[[document:Scan %1|abcdefghij0123456789:AAAA+/==,klmnopqrst0123456789:BBBB~"
                                    "uvwxyzabcd0123456789:CCCC]]")
                         .arg(part);
            break;
        }
        for (const QString& line : std::as_const(piece)) size += line.size() + 1;
        lines << piece;
    }
    return lines.join(u'\n');
}

QList<QStringList> fullGrid(bool sums) {
    QList<QStringList> cells(rows, QStringList(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            QString& cell = cells[row][column];
            if (sums && column == columns - 1) {
                const QString summed = Sheet::columnName(row % (columns - 1));
                cell = "=SUM(" + summed + "1:" + summed + QString::number(rows) + ")";
            } else {
                cell = column % 5 == 4 ? QStringLiteral("word %1").arg(row) : QString::number(row * columns + column);
            }
        }
    }
    return cells;
}

QString sheetNote() {
    QList<QStringList> cells = fullGrid(true);
    return NoteDoc::write({TextBlock{QStringLiteral("Budget for the year")}, SheetBlock{Sheet(cells), QStringLiteral("Budget")}});
}

void floorSplitJoin(benchmark::State& state, const QString& text) {
    for (auto _ : state) benchmark::DoNotOptimize(text.split(u'\n').join(u'\n'));
}

void readNote(benchmark::State& state, const QString& text) {
    for (auto _ : state) benchmark::DoNotOptimize(NoteDoc::read(text));
}

void writeNote(benchmark::State& state, const QString& text) {
    const QList<NoteBlock> blocks = NoteDoc::read(text);
    for (auto _ : state) benchmark::DoNotOptimize(NoteDoc::write(blocks));
}

const QString& theLongNote() {
    static const QString text = longNote();
    return text;
}

const QString& theSheetNote() {
    static const QString text = sheetNote();
    return text;
}

void everyCell(benchmark::State& state, const Sheet& sheet) {
    for (auto _ : state) {
        SheetValues values = sheet.values();
        for (int row = 0; row < sheet.rowCount(); ++row)
            for (int column = 0; column < sheet.width(); ++column) benchmark::DoNotOptimize(values.at(row, column));
    }
}

Sheet chainGrid() {
    QList<QStringList> cells(rows, QStringList(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int before = row * columns + column - 1;
            cells[row][column] = before < 0 ? QStringLiteral("1")
                                            : "=" + Sheet::cellName(before / columns, before % columns) + "+1";
        }
    }
    return Sheet(cells);
}

// Asked for its last cell first, so the whole chain is worked out under that one question.
void chain(benchmark::State& state) {
    const Sheet sheet = chainGrid();
    for (auto _ : state) {
        SheetValues values = sheet.values();
        benchmark::DoNotOptimize(values.at(rows - 1, columns - 1));
    }
}

void registerAll() {
    benchmark::RegisterBenchmark("floorLongNote", floorSplitJoin, theLongNote())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readLongNote", readNote, theLongNote())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("writeLongNote", writeNote, theLongNote())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorSheetNote", floorSplitJoin, theSheetNote())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readSheetNote", readNote, theSheetNote())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("writeSheetNote", writeNote, theSheetNote())->Unit(benchmark::kMillisecond);
    static const Sheet summed(fullGrid(true));
    static const Sheet constants(fullGrid(false));
    benchmark::RegisterBenchmark("sumColumnGrid", everyCell, summed)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("constantGrid", everyCell, constants)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain", chain)->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's mean processor time per iteration (ns) for the ratios: on a shared
// machine the wall time also counts the turns other programs take.
}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Memory an iteration frees serves the next, as in a running app; otherwise each large
    // text goes back to the system and returns page by page, and the page faults dwarf the
    // work measured, the floor's most of all.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const char* name, const char* floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0)
            printRatio(name, t[name] / 1e9, floor, t[floor] / 1e9);
    };
    std::printf("\n");
    ratio("readLongNote", "floorLongNote");
    ratio("writeLongNote", "floorLongNote");
    ratio("readSheetNote", "floorSheetNote");
    ratio("writeSheetNote", "floorSheetNote");
    ratio("sumColumnGrid", "constantGrid");
    // The chain's floor is its own number of constants, the cells of the constant grid.
    ratio("chain", "constantGrid");
    return 0;
}
