/*
 * Makes each edit by copying the row list, changing the copy and wrapping it in a new Sheet, so
 * the grid it was called on stays as it was. Indexes out of range do not fail: a read gives an
 * empty string, and a removal or a negative cell position gives back an equal grid.
 */
#include "notes/src/models/sheet.h"

namespace velto {

Sheet Sheet::blank() { return Sheet(QList<QStringList>(5, QStringList(4, QString()))); }

QString Sheet::raw(int row, int column) const {
    if (row < 0 || column < 0 || row >= cells_.size()) return {};
    const QStringList& cells = cells_.at(row);
    return column < cells.size() ? cells.at(column) : QString();
}

QString Sheet::columnName(int index) { return QString(QChar(char16_t(u'A' + index))); }

QString Sheet::cellName(int row, int column) { return columnName(column) + QString::number(row + 1); }

Sheet Sheet::withColumn() const {
    QList<QStringList> rows = cells_;
    for (QStringList& row : rows) row.append(QString());
    return Sheet(std::move(rows));
}

Sheet Sheet::withRow() const {
    QList<QStringList> rows = cells_;
    rows.append(QStringList(qMax(width(), 1), QString()));
    return Sheet(std::move(rows));
}

Sheet Sheet::withoutRow(int index) const {
    QList<QStringList> rows = cells_;
    if (index >= 0 && index < rows.size()) rows.removeAt(index);
    return Sheet(std::move(rows));
}

Sheet Sheet::withoutColumn(int index) const {
    QList<QStringList> rows = cells_;
    for (QStringList& row : rows)
        if (index >= 0 && index < row.size()) row.removeAt(index);
    return Sheet(std::move(rows));
}

Sheet Sheet::withCell(int row, int column, const QString& text) const {
    if (row < 0 || column < 0) return *this;
    QList<QStringList> rows = cells_;
    // On a 5 by 4 grid, setting row 6, column 5 appends two rows of 4 cells, and the next loop
    // widens all seven to 6.
    const int newRowWidth = width() > 0 ? width() : column + 1;
    while (rows.size() <= row) rows.append(QStringList(newRowWidth, QString()));
    // Widens every row, not just the edited one, because width() looks only at the first.
    for (QStringList& cells : rows)
        while (cells.size() <= column) cells.append(QString());
    rows[row][column] = text;
    return Sheet(std::move(rows));
}

}  // namespace velto
