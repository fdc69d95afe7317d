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

// A cell whose evaluation is under way, with its place in the list of cells it reads. Asked
// cell by cell, a formula may stop (at a division by zero, or at a read of an error or a text)
// before it reaches a later read; only its first read, with no division in the formula, is
// reached whatever the values. `certainFrom` is the lowest place on the list of frames from
// which every step up to this cell is such a first read; `waitsOn` the lowest place of a cell
// under way that this one read, itself or through a cell left for later (its own when none).
struct Frame {
    int row, column;
    QList<CellSpan> reads;
    int certainFrom;
    int waitsOn;
    bool divides = false;
    int yielded = 0;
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
    // The place of each frame's cell in the list.
    QHash<quint64, int> placeOf;
    auto begin = [&](int r, int c, int certainFrom) {
        const int place = int(frames.size());
        const QString raw = sheet_.raw(r, c);
        Frame frame{r, c, readsOf(raw, rows, columns), certainFrom, place};
        frame.divides = raw.contains(u'/');
        frames.push_back(std::move(frame));
        underWay_.insert(keyOf(r, c));
        placeOf.insert(keyOf(r, c), place);
    };
    try {
        // The cell asked for is read for certain: by a formula that runs, or by the caller.
        begin(row, column, 0);
        while (!frames.empty()) {
            int readRow, readColumn;
            Frame& reader = frames.back();
            if (reader.next(readRow, readColumn)) {
                const bool certain = reader.yielded++ == 0 && !reader.divides;
                const quint64 key = keyOf(readRow, readColumn);
                if (cache_.contains(key)) continue;
                if (!underWay_.contains(key)) {
                    begin(readRow, readColumn, certain ? reader.certainFrom : int(frames.size()));
                    continue;
                }
                // A cycle, when the formulas from the cell under way up to this one reach it for
                // certain; otherwise that is known only once the first uncertain one runs.
                const auto place = placeOf.constFind(key);
                if (place == placeOf.constEnd()) {
                    // Under way in a formula that runs now (or, failing that, further out).
                    if (reader.certainFrom > 0 || !working_.contains(key))
                        reader.waitsOn = std::min(reader.waitsOn, reader.certainFrom - 1);
                } else if (*place < reader.certainFrom) {
                    reader.waitsOn = std::min(reader.waitsOn, *place);
                }
                continue;
            }
            const int place = int(frames.size()) - 1;
            const int doneRow = reader.row, doneColumn = reader.column;
            const int waitsOn = reader.waitsOn;
            const quint64 key = keyOf(doneRow, doneColumn);
            if (waitsOn < place && place > 0) {
                // Left for later: worked out when a formula that runs reads it, or when asked.
                frames.pop_back();
                underWay_.remove(key);
                placeOf.remove(key);
                frames.back().waitsOn = std::min(frames.back().waitsOn, waitsOn);
                continue;
            }
            // Everything the formula reads is known now, a cycle, or left for later and worked
            // out as the formula reaches it.
            working_.insert(key);
            CellValue value = work(sheet_.raw(doneRow, doneColumn));
            working_.remove(key);
            cache_.insert(key, std::move(value));
            underWay_.remove(key);
            placeOf.remove(key);
            frames.pop_back();
        }
    } catch (...) {
        for (const Frame& frame : frames) {
            underWay_.remove(keyOf(frame.row, frame.column));
            working_.remove(keyOf(frame.row, frame.column));
        }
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
