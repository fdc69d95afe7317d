/*
 * Presents the painted grid to assistive technology as a table whose heads and cells are separate
 * objects, although no widgets stand behind them. The table makes each part on demand, registers
 * it with Qt and keeps its id, so a position keeps the same object until the table is destroyed.
 * Parts store only their position and ask the table's grid for text, geometry and state, so they
 * follow the current sheet. Child lists cover just a window around the visible area, while the
 * table's row and column counts cover the whole sheet.
 */
#include "notes/src/ui/sheet_grid_accessible.h"

#include "notes/src/ui/sheet_grid.h"

#include <algorithm>

namespace velto {

namespace {

// The same wording as the tooltips in SheetGrid::event; change both together.
const QString columnTip = QStringLiteral("Add or remove columns");
const QString rowTip = QStringLiteral("Add or remove rows");

// One cell or head of the grid: a button that presses like a tap on it.
class SheetPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The table is borrowed, not owned. It deletes its parts in its destructor, so the pointer
    // holds for a part's whole life.
    SheetPartAccessible(SheetGridAccessible* table, int row, int column) : table_(table), row_(row), column_(column) {}

    // A part stays registered when its row or column is removed, so validity is checked against
    // the present sheet. It becomes valid again if the sheet grows back.
    bool isValid() const override {
        const SheetGrid* grid = table_->grid();
        if (!grid) return false;
        const bool rowOk = row_ == -1 || row_ < grid->sheet().rowCount();
        const bool columnOk = column_ == -1 || column_ < grid->sheet().width();
        return rowOk && columnOk;
    }
    // There is no QObject behind a part, so Qt identifies it by its registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        // The names for B3 and its heads are "B" at (-1, 1), "3" at (2, -1) and "B3: 42" at (2, 1)
        // when the cell shows 42.
        if (kind == QAccessible::Name) {
            if (row_ == -1) return Sheet::columnName(column_);
            if (column_ == -1) return QString::number(row_ + 1);
            return Sheet::cellName(row_, column_) + QStringLiteral(": ") + table_->grid()->shownText(row_, column_);
        }
        if (kind == QAccessible::Description) return row_ == -1 ? columnTip : column_ == -1 ? rowTip : QString();
        return {};
    }
    QRect rect() const override {
        const SheetGrid* grid = table_->grid();
        if (!grid) return {};
        const QRect box = row_ == -1      ? SheetGrid::columnHeadRect(column_)
                          : column_ == -1 ? SheetGrid::rowHeadRect(row_)
                                          : SheetGrid::cellRect(row_, column_);
        // Accessibility works in screen coordinates, while the boxes are in the grid's own.
        return QRect(grid->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override {
        return row_ == -1 ? QAccessible::ColumnHeader : column_ == -1 ? QAccessible::RowHeader : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const SheetGrid* grid = table_->grid();
        if (!grid || !isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = row_ >= 0 && column_ >= 0;
        state.selectable = state.focusable;
        // The grid widget holds the real keyboard focus; the selected cell reports it on the
        // grid's behalf. Heads can be pressed but are neither focusable nor selectable.
        state.selected = grid->selectedRow() == row_ && grid->selectedColumn() == column_;
        state.focused = state.selected && grid->hasFocus();
        // This follows the widget's visibility, so a cell merely scrolled out of view is not
        // marked invisible.
        state.invisible = !grid->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is a second base class at another address, and a
        // plain this passed as void* would point to the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        SheetGrid* grid = table_->grid();
        // The validity check makes a kept part of a deleted row do nothing.
        if (action != pressAction() || !grid || !isValid()) return;
        grid->press(row_, column_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    SheetGridAccessible* table_;
    int row_;
    int column_;
};

// Adding one turns -1 into 0, so heads and cells get distinct keys: column head B is (0, 2), row
// head 3 is (3, 0) and cell B3 is (3, 2), with the row in the upper 32 bits.
quint64 keyOf(int row, int column) { return quint64(quint32(row + 1)) << 32 | quint32(column + 1); }

}  // namespace

SheetGridAccessible::SheetGridAccessible(SheetGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

SheetGridAccessible::~SheetGridAccessible() {
    // Qt's registry owns the parts, so they are deleted through it by id, which also drops their
    // registration.
    for (QAccessible::Id id : std::as_const(parts_)) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* SheetGridAccessible::factory(const QString&, QObject* object) {
    auto* grid = qobject_cast<SheetGrid*>(object);
    // Null for any other class lets Qt go on to its other factories.
    return grid ? new SheetGridAccessible(grid) : nullptr;
}

// The static cast relies on factory creating this interface for a SheetGrid only. A null widget
// stays null, which callers use as the sign that the grid is gone.
SheetGrid* SheetGridAccessible::grid() const { return static_cast<SheetGrid*>(widget()); }

void* SheetGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* SheetGridAccessible::part(int row, int column) const {
    const quint64 key = keyOf(row, column);
    // Reusing the registered object is required for indexOfChild, which compares pointers.
    if (const auto found = parts_.constFind(key); found != parts_.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* made = new SheetPartAccessible(const_cast<SheetGridAccessible*>(this), row, column);
    parts_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Reads the grid without a null check, so the caller must make one first. For visible y from 200
// to 399 the rows are 4 to 9, widened by nearRows on both sides and cut to the sheet. A hidden
// grid has an empty region and yields the cells near the top left. For an empty sheet the last
// index is -1, so the loops in children add nothing.
SheetGridAccessible::Window SheetGridAccessible::near() const {
    const SheetGrid* shown = grid();
    const QRect view = shown->visibleRegion().boundingRect();
    const int rows = shown->sheet().rowCount();
    const int columns = shown->sheet().width();
    const int top = std::max(0, view.top() - SheetGrid::headHeight) / SheetGrid::cellHeight;
    const int bottom = std::max(0, view.bottom() - SheetGrid::headHeight) / SheetGrid::cellHeight;
    const int left = std::max(0, view.left() - SheetGrid::headWidth) / SheetGrid::cellWidth;
    const int right = std::max(0, view.right() - SheetGrid::headWidth) / SheetGrid::cellWidth;
    return Window{std::max(0, top - nearRows), std::min(rows - 1, bottom + nearRows), std::max(0, left - nearColumns),
                  std::min(columns - 1, right + nearColumns)};
}

// Column heads, then each row's head and cells, in reading order.
QList<QAccessibleInterface*> SheetGridAccessible::children() const {
    // With columns 0 to 3 and rows from 0 in the window, the column heads take indices 0 to 3, row
    // head 1 takes 4 and A1 to D1 take 5 to 8, so B2 is at 11.
    QList<QAccessibleInterface*> list;
    if (!grid()) return list;
    const Window window = near();
    for (int column = window.firstColumn; column <= window.lastColumn; ++column) list.append(part(-1, column));
    for (int row = window.firstRow; row <= window.lastRow; ++row) {
        list.append(part(row, -1));
        for (int column = window.firstColumn; column <= window.lastColumn; ++column) list.append(part(row, column));
    }
    return list;
}

int SheetGridAccessible::childCount() const { return int(children().size()); }

// Indices count within the current window, so the same index can mean another cell after
// scrolling. An index out of range gives null.
QAccessibleInterface* SheetGridAccessible::child(int index) const { return children().value(index); }

int SheetGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Gives -1 for a part that exists but lies outside the window.
    return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QAccessibleInterface* SheetGridAccessible::childAt(int x, int y) const {
    const SheetGrid* shown = grid();
    if (!shown) return nullptr;
    const QPoint at = shown->mapFromGlobal(QPoint(x, y));
    // The head test comes before the division because a small negative offset would truncate to 0
    // and pass for the first row.
    const int row = at.y() < SheetGrid::headHeight ? -1 : (at.y() - SheetGrid::headHeight) / SheetGrid::cellHeight;
    const int column = at.x() < SheetGrid::headWidth ? -1 : (at.x() - SheetGrid::headWidth) / SheetGrid::cellWidth;
    if ((row == -1 && column == -1) || row >= shown->sheet().rowCount() || column >= shown->sheet().width()) return nullptr;
    return part(row, column);
}

QAccessibleInterface* SheetGridAccessible::focusChild() const {
    const SheetGrid* shown = grid();
    return shown && shown->hasFocus() ? cellAt(shown->selectedRow(), shown->selectedColumn()) : nullptr;
}

QAccessibleInterface* SheetGridAccessible::cellAt(int row, int column) const {
    // Rejects heads as well as a selection left outside a smaller sheet, so focusChild and the
    // selection queries can pass the grid's indices unchecked.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    return part(row, column);
}

int SheetGridAccessible::selectedCellCount() const { return cellAt(grid()->selectedRow(), grid()->selectedColumn()) ? 1 : 0; }

QList<QAccessibleInterface*> SheetGridAccessible::selectedCells() const {
    QAccessibleInterface* selected = cellAt(grid()->selectedRow(), grid()->selectedColumn());
    return selected ? QList<QAccessibleInterface*>{selected} : QList<QAccessibleInterface*>{};
}

QString SheetGridAccessible::columnDescription(int column) const { return Sheet::columnName(column); }
QString SheetGridAccessible::rowDescription(int row) const { return QString::number(row + 1); }
// A grid that is gone counts as 0 by 0, which makes cellAt refuse every position.
int SheetGridAccessible::rowCount() const { return grid() ? grid()->sheet().rowCount() : 0; }
int SheetGridAccessible::columnCount() const { return grid() ? grid()->sheet().width() : 0; }

}  // namespace velto
