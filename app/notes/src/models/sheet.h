#pragma once
// The grid of a spreadsheet block: rows of cell texts, kept exactly as typed. A value: every
// edit returns a new grid. The sheet editor edits it, SheetValues computes its cells and the
// notes text keeps it as a fenced block (NoteDoc).
#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

class SheetValues;

class Sheet {
public:
    Sheet() = default;
    explicit Sheet(QList<QStringList> rows) : cells_(std::move(rows)) {}

    // Five rows of four empty cells, for a new spreadsheet block.
    static Sheet blank();

    const QList<QStringList>& cells() const { return cells_; }
    int rowCount() const { return int(cells_.size()); }
    // The cells of the first row; 0 for a grid without rows.
    int width() const { return cells_.isEmpty() ? 0 : int(cells_.first().size()); }
    // The text of a cell; "" for a cell outside the grid.
    QString raw(int row, int column) const;

    // A fresh evaluation of this grid.
    SheetValues values() const;

    // "A" for 0 up to "Z" for 25; past that the characters that follow "Z" ("[" for 26).
    static QString columnName(int index);
    // "B3" for row 2, column 1.
    static QString cellName(int row, int column);

    Sheet withColumn() const;
    // One more row of `width` empty cells (one cell when the grid is empty).
    Sheet withRow() const;
    Sheet withoutRow(int index) const;
    // Rows too short to have the column are kept as they are.
    Sheet withoutColumn(int index) const;
    // The grid with the cell set, grown with empty rows and cells to reach it.
    Sheet withCell(int row, int column, const QString& text) const;

    bool operator==(const Sheet&) const = default;

private:
    QList<QStringList> cells_;
};

}  // namespace velto
