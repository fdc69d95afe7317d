// Measures the sheet editor's grid against floors measured in the same run, and prints each as
// a ratio: one keystroke on a full 26 × 999 grid (the new grid, a fresh evaluation of the cells
// in view and one paint of the view) against the same three done plainly (making the new grid,
// summing the changed column as plain numbers, painting the view of plain numbers), with one frame
// (16 ms) as the goal; and one paint of the view of a full grid whose first row sums each whole
// column, against the view of plain numbers.
// Run by hand: `build/bench/sheet_editor_bench`.
#include "bench_support.h"
#include "notes/src/ui/sheet_grid.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

using namespace velto;

namespace {

constexpr int rows = 999;
constexpr int columns = 26;
const QRect view(0, 0, 420, 760);

Sheet fullGrid(bool sums) {
    QList<QStringList> cells;
    for (int row = 0; row < rows; ++row) {
        QStringList line;
        for (int column = 0; column < columns; ++column) {
            if (sums && row == 0)
                line.append(QStringLiteral("=SUM(%1:%2)").arg(Sheet::cellName(1, column), Sheet::cellName(rows - 1, column)));
            else
                line.append(QString::number(row * columns + column + 0.25));
        }
        cells.append(line);
    }
    return Sheet(cells);
}

std::map<std::string, double> millis;

// The mean time of one pass of `step`, kept under the benchmark's name.
template <typename Step>
void timed(benchmark::State& state, const std::string& name, Step step) {
    millis[name] = meanPassSeconds(state, step) * 1e3;
}

void paintView(SheetGrid& grid, QImage& image) {
    QPainter painter(&image);
    grid.render(&painter, QPoint(), QRegion(view));
}

void keystroke(benchmark::State& state) {
    SheetGrid grid;
    Sheet sheet = fullGrid(true);
    grid.setSheet(sheet);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int key = 0;
    timed(state, "keystroke", [&] {
        sheet = sheet.withCell(2, 1, QString::number(++key));
        grid.setSheet(sheet);
        paintView(grid, image);
    });
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

void newGridAlone(benchmark::State& state) {
    Sheet sheet = fullGrid(true);
    int key = 0;
    timed(state, "new grid", [&] {
        sheet = sheet.withCell(2, 1, QString::number(++key));
        benchmark::DoNotOptimize(sheet.cells().data());
    });
}
BENCHMARK(newGridAlone)->Unit(benchmark::kMillisecond);

// What the keystroke's sum costs done plainly: the changed column's cells read as numbers and
// added up again (the other columns' sums stand).
void plainColumnSums(benchmark::State& state) {
    const Sheet sheet = fullGrid(false);
    timed(state, "plain sums", [&] {
        double sum = 0;
        for (const QStringList& line : sheet.cells()) sum += line[1].toDouble();
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(plainColumnSums)->Unit(benchmark::kMillisecond);

void paintOf(benchmark::State& state, bool sums, const std::string& name) {
    SheetGrid grid;
    grid.setSheet(fullGrid(sums));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    timed(state, name, [&] {
        // A fresh grid each time, as the host hands one over after every change.
        grid.setSheet(Sheet(grid.sheet().cells()));
        paintView(grid, image);
    });
}
void paintSums(benchmark::State& state) { paintOf(state, true, "paint sums"); }
void paintNumbers(benchmark::State& state) { paintOf(state, false, "paint numbers"); }
BENCHMARK(paintSums)->Unit(benchmark::kMillisecond);
BENCHMARK(paintNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\n");
        // A keystroke's floor is its three parts done plainly: the new grid, the changed
        // column's sum as plain additions, and the view of plain numbers painted.
        printAgainstFloor("one keystroke on a full grid", "keystroke", millis["keystroke"],
                          "new grid + plain sums + plain view", millis["new grid"] + millis["plain sums"] + millis["paint numbers"],
                          16, "ms");
        printAgainstFloor("one paint of the view", "column sums", millis["paint sums"], "plain numbers",
                          millis["paint numbers"], 16, "ms");
    });
}
