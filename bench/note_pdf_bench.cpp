// Measures a note's PDF against a floor measured in the same run and prints the ratio: the PDF
// of a note with a 500,000-character text and a full 26 × 999 sheet, against the same text laid
// out with QTextLayout and painted, with the cells, into a plain QPdfWriter (and, as a control,
// against laying out the text alone), with the size of the file.
// Run by hand: `build/bench/note_pdf_bench`.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/ui/note_pdf.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <vector>

using namespace velto;

namespace {

QString longText() {
    QString text;
    // The last line runs past the limit, and left() then cuts the text to exactly 500,000
    // characters, perhaps in the middle of that line.
    for (int line = 0; text.size() < 500000; ++line)
        text += QStringLiteral("Line %1 of a long note, with words enough to wrap across the page once or twice.\n").arg(line);
    return text.left(500000);
}

// Row 0 holds one formula per column, starting at row index 1, so no sum takes in its own cell.
// The cells below count up from 26 at row 1, column 0 (1 * 26 + 0) to 25,973 at row 998, column
// 25.
Sheet fullSheet() {
    QList<QStringList> cells;
    for (int row = 0; row < 999; ++row) {
        QStringList line;
        for (int column = 0; column < 26; ++column)
            line.append(row == 0 ? QStringLiteral("=SUM(%1:%2)").arg(Sheet::cellName(1, column), Sheet::cellName(998, column))
                                 : QString::number(row * 26 + column));
        cells.append(line);
    }
    return Sheet(cells);
}

// Filled by timed() during the run and read in main's report. The names must match exactly:
// operator[] on a name never written gives 0, not an error.
std::map<std::string, double> millis;
qsizetype fileSize = 0;

template <typename Step>
void timed(benchmark::State& state, const std::string& name, Step step) {
    millis[name] = meanPassSeconds(state, step) * 1e3;
}

void build(benchmark::State& state) {
    // The order of declaration matters: the note files use the preferences and both use the
    // folder, so they are destroyed in reverse.
    QTemporaryDir dir;
    Preferences prefs(QDir(dir.path()).filePath("preferences.json"));
    NoteFilesSetup setup;
    setup.prefs = &prefs;
    setup.folder = QDir(dir.path()).filePath("files");
    setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", NoteFiles::serviceTimeout);
    setup.account = [] { return std::optional<DeviceAccount>(); };
    NoteFiles files(setup);
    const QString text = NoteDoc::write({TextBlock{longText()}, SheetBlock{fullSheet(), QStringLiteral("Sums")}});
    // The note's text is written before the step, so only the build is timed. Waiting for the task
    // inside the step counts its work up to the finished bytes.
    timed(state, "pdf", [&] {
        const QByteArray bytes = waitForTask(NotePdf::build(text, QStringLiteral("Long"), files));
        fileSize = bytes.size();
    });
}
BENCHMARK(build)->Unit(benchmark::kMillisecond)->Iterations(2);

void layoutAlone(benchmark::State& state) {
    const QStringList lines = longText().split(QLatin1Char('\n'));
    QFont font = NotePdfTheme::shared().base;
    font.setPointSizeF(12);
    timed(state, "layout", [&] {
        double height = 0;
        for (const QString& line : lines) {
            QTextLayout layout(line, font);
            layout.beginLayout();
            for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                // The width comes first because it breaks the text: height() and the next
                // createLine() depend on it. 499 is what an A4 width of 595 points leaves between
                // two margins of 48.
                row.setLineWidth(499);
                height += row.height();
            }
            layout.endLayout();
        }
        benchmark::DoNotOptimize(height);
    });
}
BENCHMARK(layoutAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: the same PDF made plainly, each line laid out with QTextLayout and painted into a
// QPdfWriter page after page, then the sheet's cells (the sums added up as plain numbers) drawn
// row by row.
void plainPdf(benchmark::State& state) {
    const QStringList lines = longText().split(QLatin1Char('\n'));
    const Sheet sheet = fullSheet();
    QFont font = NotePdfTheme::shared().base;
    font.setPointSizeF(12);
    QFont cellFont = font;
    cellFont.setPointSizeF(6);
    timed(state, "plain pdf", [&] {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one painter unit is one point, the unit of the margin, line width
        // and cell steps below.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(font);
        const double margin = 48;
        const double bottom = writer.height() - margin;
        double y = margin;
        // Must run before a row is drawn, since it may move y to the top of a new page. A row that
        // ends exactly at bottom still fits.
        const auto room = [&](double height) {
            if (y + height <= bottom) return;
            writer.newPage();
            y = margin;
        };
        for (const QString& line : lines) {
            QTextLayout layout(line, font);
            layout.beginLayout();
            for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                row.setLineWidth(499);
                // draw() adds the row's own position to the point it is given, so the position
                // stays at the origin and y alone places the row.
                row.setPosition(QPointF());
                room(row.height());
                row.draw(&painter, QPointF(margin, y));
                y += row.height();
            }
            layout.endLayout();
        }
        painter.setFont(cellFont);
        std::vector<double> sums(26, 0);
        // Row 0 is skipped because it holds formulas. Column 0 adds 26 + 52 + ... + 25,948 =
        // 12,961,026, which QString::number shows in its default six digits as 1.2961e+07.
        for (int row = 1; row < sheet.cells().size(); ++row)
            for (int column = 0; column < 26; ++column) sums[size_t(column)] += sheet.cells()[row][column].toDouble();
        for (int row = 0; row < sheet.cells().size(); ++row) {
            room(9);
            for (int column = 0; column < 26; ++column) {
                const QString shown = row == 0 ? QString::number(sums[size_t(column)]) : sheet.cells()[row][column];
                // 26 steps of 19.2 take 499.2, about the width of the text. The point given is the
                // baseline, hence 7 down in a row of 9.
                painter.drawText(QPointF(margin + column * 19.2, y + 7), shown);
            }
            y += 9;
        }
        // Ending the painter writes the closing part of the PDF, so bytes is complete only after
        // this.
        painter.end();
        benchmark::DoNotOptimize(bytes.size());
    });
}
BENCHMARK(plainPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\nthe PDF of a long note and a full sheet (file %.1f MB):\n", fileSize / 1e6);
        printRatio("the note's PDF", millis["pdf"] / 1e3, "the same text and cells painted into a plain QPdfWriter",
                   millis["plain pdf"] / 1e3);
        printRatio("the note's PDF", millis["pdf"] / 1e3, "laying out the text alone (a control)", millis["layout"] / 1e3);
    });
}
