#include "notes/src/models/sheet_values.h"

#include "notes/src/models/formula_parser.h"
#include "notes/src/models/sheet_numbers.h"

#include <algorithm>
#include <vector>

namespace velto {

namespace {

// The cells a formula reads, as far as its grammar goes, clipped to the grid.
QList<CellSpan> readsOf(const QString& text, int rows, int columns) {
    const QString trimmed = text.trimmed();
    QList<CellSpan> reads;
    if (!trimmed.startsWith(u'=')) return reads;
    const QString formula = trimmed.mid(1);
    try {
        FormulaParser(formula, reads).parse();
    } catch (const SheetError&) {
        // The reads before the fault are all the formula reaches.
    }
    QList<CellSpan> clipped;
    for (CellSpan span : std::as_const(reads)) {
        span.bottom = std::min(span.bottom, rows - 1);
        span.right = std::min(span.right, columns - 1);
        if (span.top <= span.bottom && span.left <= span.right) clipped.append(span);
    }
    return clipped;
}

// A cell whose evaluation is under way, with its place in the list of cells it reads.
struct Frame {
    int row, column;
    QList<CellSpan> reads;
    qsizetype span = 0;
    int readRow = -1, readColumn = -1;

    // The next cell to read, or false when all are read.
    bool next(int& row, int& column) {
        while (span < reads.size()) {
            const CellSpan& s = reads.at(span);
            if (readRow < 0) {
                readRow = s.top;
                readColumn = s.left;
            } else if (++readColumn > s.right) {
                readColumn = s.left;
                ++readRow;
            }
            if (readRow > s.bottom) {
                ++span;
                readRow = -1;
                continue;
            }
            row = readRow;
            column = readColumn;
            return true;
        }
        return false;
    }
};

}  // namespace

SheetValues Sheet::values() const { return SheetValues(*this); }

const CellValue& SheetValues::valueAt(int row, int column) {
    static const CellValue empty;
    static const CellValue cycle = CellValue::ofError(sheet_errors::badReference);
    if (!inGrid(row, column)) return empty;
    const quint64 key = keyOf(row, column);
    if (auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;
    if (underWay_.contains(key)) return cycle;
    evaluate(row, column);
    return *cache_.constFind(key);
}

void SheetValues::evaluate(int row, int column) {
    const int rows = sheet_.rowCount(), columns = sheet_.width();
    std::vector<Frame> frames;
    auto begin = [&](int r, int c) {
        frames.push_back(Frame{r, c, readsOf(sheet_.raw(r, c), rows, columns)});
        underWay_.insert(keyOf(r, c));
    };
    try {
        begin(row, column);
        while (!frames.empty()) {
            int readRow, readColumn;
            if (frames.back().next(readRow, readColumn)) {
                const quint64 key = keyOf(readRow, readColumn);
                if (!cache_.contains(key) && !underWay_.contains(key)) begin(readRow, readColumn);
                continue;
            }
            // Everything the formula reads is known now, or under way and so a cycle.
            const Frame& done = frames.back();
            const quint64 key = keyOf(done.row, done.column);
            cache_.insert(key, work(sheet_.raw(done.row, done.column)));
            underWay_.remove(key);
            frames.pop_back();
        }
    } catch (...) {
        for (const Frame& frame : frames) underWay_.remove(keyOf(frame.row, frame.column));
        throw;
    }
}

CellValue SheetValues::work(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return CellValue::empty();
    if (trimmed.startsWith(u'=')) {
        const QString formula = trimmed.mid(1);
        try {
            return CellValue::ofNumber(FormulaParser(formula, *this).parse());
        } catch (const SheetError& error) {
            return CellValue::ofError(error.message);
        }
    }
    if (std::optional<double> number = sheet_numbers::typedNumber(trimmed)) return CellValue::ofNumber(*number, trimmed);
    return CellValue::ofText(text);
}

}  // namespace velto
