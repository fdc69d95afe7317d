#pragma once
// What screen readers see of the sheet grid: a table whose cells are buttons named by the cell
// and its shown value ("B3: 42") and whose heads carry their tooltips. A full grid has some
// 26,000 cells, so only those near the view are its children at a time; the table interface
// still answers for any cell.
#include <QAccessibleWidget>
#include <QHash>

namespace velto {

class SheetGrid;

class SheetGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // How many rows and columns around the view are handed out besides those in it.
    static constexpr int nearRows = 10;
    static constexpr int nearColumns = 2;

    explicit SheetGridAccessible(SheetGrid* grid);
    ~SheetGridAccessible() override;

    // The factory that makes one for every sheet grid; installed once by the grid.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    SheetGrid* grid() const;
    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The selected cell while the grid has the keyboard focus.
    QAccessibleInterface* focusChild() const override;

    // A cell's interface (row and column from 0), a column head's (row -1) or a row head's
    // (column -1), the same one each time it is asked for.
    QAccessibleInterface* part(int row, int column) const;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int rowCount() const override;
    int columnCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectColumn(int) override { return false; }
    bool selectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    struct Window {
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    // The rows and columns handed out now: those in view and a few around them.
    Window near() const;
    QList<QAccessibleInterface*> children() const;

    mutable QHash<quint64, QAccessible::Id> parts_;
};

}  // namespace velto
