#pragma once
// One evaluation of one grid: computes cells on demand and keeps every value it computed, so
// each cell is worked out at most once however many formulas read it. A changed grid is a new
// Sheet with a new SheetValues. The sheet editor and the PDF export make one per view.
#include "notes/src/models/cell_value.h"
#include "notes/src/models/sheet.h"

#include <QHash>
#include <QSet>

namespace velto {

class SheetValues {
public:
    explicit SheetValues(Sheet sheet) : sheet_(std::move(sheet)) {}

    const Sheet& sheet() const { return sheet_; }

    // The value of a cell: the empty value outside the grid, "#REF!" for a cell whose own
    // evaluation is under way (a cycle), else the cell computed once and kept.
    CellValue at(int row, int column) { return valueAt(row, column); }

private:
    friend class FormulaParser;

    // The same value, as kept here: valid until the next cell is worked out.
    const CellValue& valueAt(int row, int column);
    // Works out a cell and, before it, every cell its formula reads, deepest first, from a
    // list of its own rather than by recursion, so a chain of any length fits. A cell that reads
    // back into that list is left until its reader's formula runs, as asking cell by cell would
    // reach it: whether a formula meets a cycle depends on where it stops.
    void evaluate(int row, int column);
    CellValue work(const QString& text);

    static quint64 keyOf(int row, int column) { return quint64(quint32(row)) << 32 | quint32(column); }
    bool inGrid(int row, int column) const {
        return row >= 0 && column >= 0 && row < sheet_.rowCount() && column < sheet_.width();
    }

    Sheet sheet_;
    QHash<quint64, CellValue> cache_;
    QSet<quint64> underWay_;
    // The cells whose formula runs now: a read of one is a cycle.
    QSet<quint64> working_;
};

}  // namespace velto
