/*
 * Draws a sheet as one widget and turns mouse, keyboard and screen-reader input into signals.
 * setSheet and setSelected bring state in; a press or an arrow key only emits, so the selection
 * moves when the receiver calls setSelected. Pixel geometry comes from the four size constants,
 * and painting, hit testing and the accessible parts share it. Row -1 stands for the column heads
 * and column -1 for the row heads throughout. Cell values are computed in two places: afresh in
 * each paint, and in a cache that serves shownText until setSheet drops it.
 */
#include "notes/src/ui/sheet_grid.h"

#include "notes/src/models/sheet_values.h"
#include "notes/src/ui/sheet_grid_accessible.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace velto {

// The weight depends on the raw text and the alignment on the value, so a formula giving a number
// is bold and right-aligned. The error test comes first: a formula that fails stays bold but takes
// the error ink. Leading blanks before the equals sign do not matter.
SheetCellLook SheetCellLook::of(const QString& raw, const CellValue& value) {
    SheetCellLook look;
    look.text = value.shown();
    look.alignment = value.isNumber() ? Qt::AlignRight : Qt::AlignLeft;
    look.bold = raw.trimmed().startsWith(QLatin1Char('='));
    look.ink = value.isError() ? Ink::error : look.bold ? Ink::formula : Ink::plain;
    return look;
}

SheetGrid::SheetGrid(QWidget* parent) : QWidget(parent) {
    // A function-local static runs its initialiser once per process, when the first grid is built,
    // so the factory is in place before anything asks for a grid's accessible interface.
    static const bool described = [] {
        QAccessible::installFactory(SheetGridAccessible::factory);
        return true;
    }();
    (void)described;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Spreadsheet"));
    // The grid is as large as its whole sheet and must not be stretched or squeezed by a layout,
    // since cell positions follow from fixed sizes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size comparison has to come before the assignment, and sizeHint after it, because both read
// sheet_. The selection is left alone, so after a smaller sheet it can lie outside the grid until
// setSelected is called; painting and cellAt check for that.
void SheetGrid::setSheet(const Sheet& sheet) {
    const bool resized = sheet.rowCount() != sheet_.rowCount() || sheet.width() != sheet_.width();
    sheet_ = sheet;
    values_.reset();
    if (resized) {
        setFixedSize(sizeHint());
        updateGeometry();
    }
    update();
}

void SheetGrid::setSelected(int row, int column) {
    if (row == row_ && column == column_) return;
    // The old cell is repainted before row_ and column_ change and the new one after, each with a
    // margin of one pixel. Both are needed, or the old frame would stay on screen.
    update(cellRect(row_, column_).adjusted(-1, -1, 1, 1));
    row_ = row;
    column_ = column;
    update(cellRect(row_, column_).adjusted(-1, -1, 1, 1));
    announceSelected();
}

// A screen reader following the grid reads the selected cell ("B3: 42") as it moves.
void SheetGrid::announceSelected() {
    if (!hasFocus() || !QAccessible::isActive()) return;
    auto* table = dynamic_cast<SheetGridAccessible*>(QAccessible::queryAccessibleInterface(this));
    // cellAt gives null when the selection lies outside the sheet, and then nothing is announced.
    QAccessibleInterface* cell = table ? table->cellAt(row_, column_) : nullptr;
    if (!cell) return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// Row 2, column 1 (B3) starts at x = 40 + 1 * 96 = 136 and y = 32 + 2 * 40 = 112.
QRect SheetGrid::cellRect(int row, int column) {
    return QRect(headWidth + column * cellWidth, headHeight + row * cellHeight, cellWidth, cellHeight);
}
QRect SheetGrid::columnHeadRect(int column) { return QRect(headWidth + column * cellWidth, 0, cellWidth, headHeight); }
QRect SheetGrid::rowHeadRect(int row) { return QRect(0, headHeight + row * cellHeight, headWidth, cellHeight); }

QSize SheetGrid::sizeHint() const {
    return QSize(headWidth + sheet_.width() * cellWidth, headHeight + sheet_.rowCount() * cellHeight);
}

QString SheetGrid::shownText(int row, int column) const {
    // Built on first use after setSheet, so a grid that no screen reader queries never pays for
    // this second evaluation.
    if (!values_) values_ = std::make_shared<SheetValues>(sheet_);
    return values_->at(row, column).shown();
}

// Shared by the mouse and the accessible press action. Indices outside the sheet, and the corner
// (-1, -1), match no branch and do nothing.
void SheetGrid::press(int row, int column) {
    if (row == -1 && column >= 0 && column < sheet_.width()) emit columnHeadTapped(column);
    else if (column == -1 && row >= 0 && row < sheet_.rowCount()) emit rowHeadTapped(row);
    else if (row >= 0 && column >= 0 && row < sheet_.rowCount() && column < sheet_.width()) emit chosen(row, column, true);
}

bool SheetGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = help->pos();
        const bool onColumnHead = at.y() < headHeight && at.x() >= headWidth;
        const bool onRowHead = at.x() < headWidth && at.y() >= headHeight;
        // The corner belongs to neither head, so it hides the tip just as the cells do.
        if (onColumnHead || onRowHead)
            QToolTip::showText(help->globalPos(),
                               onColumnHead ? QStringLiteral("Add or remove columns") : QStringLiteral("Add or remove rows"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SheetGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCells(painter, event->rect());
    paintHeads(painter, event->rect());
    const ColorScheme& scheme = Theme::of(this).scheme;
    // Every box draws just its right and bottom lines, so the outer top and left edges are added
    // here. They come after the heads, whose background fill would cover them.
    painter.setPen(scheme.outlineVariant.value_or(scheme.outline));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
}

void SheetGrid::paintHeads(QPainter& painter, const QRect& view) {
    const ColorScheme& scheme = Theme::of(this).scheme;
    const QColor background = scheme.surfaceContainerHighest.value_or(scheme.surface);
    const QColor line = scheme.outlineVariant.value_or(scheme.outline);
    const TextStyle label = VeltoText::label(this);
    painter.setFont(label.fontFor(this));
    auto head = [&](const QRect& box, const QString& text) {
        painter.fillRect(box, background);
        painter.setPen(line);
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.setPen(label.colour.value_or(scheme.onSurface));
        painter.drawText(box, Qt::AlignCenter, text);
    };
    if (view.top() < headHeight) {
        head(QRect(0, 0, headWidth, headHeight), QString());
        for (int column = 0; column < sheet_.width(); ++column)
            if (columnHeadRect(column).intersects(view)) head(columnHeadRect(column), Sheet::columnName(column));
    }
    if (view.left() < headWidth) {
        // Only rows touching the dirty area are drawn: for y from 200 to 399, first is 168 / 40 =
        // 4 and last is 367 / 40 = 9, labelled 5 to 10. With no rows last is -1 and the loop does
        // not run.
        const int first = std::max(0, (view.top() - headHeight) / cellHeight);
        const int last = std::min(sheet_.rowCount() - 1, (view.bottom() - headHeight) / cellHeight);
        for (int row = first; row <= last; ++row) head(rowHeadRect(row), QString::number(row + 1));
    }
}

void SheetGrid::paintCells(QPainter& painter, const QRect& view) {
    if (sheet_.rowCount() == 0 || sheet_.width() == 0) return;
    const int firstRow = std::max(0, (view.top() - headHeight) / cellHeight);
    // A dirty area wholly inside the heads still yields row 0 here; the painter's clip keeps that
    // extra drawing off the screen.
    const int lastRow = std::min(sheet_.rowCount() - 1, std::max(0, view.bottom() - headHeight) / cellHeight);
    const int firstColumn = std::max(0, (view.left() - headWidth) / cellWidth);
    const int lastColumn = std::min(sheet_.width() - 1, std::max(0, view.right() - headWidth) / cellWidth);
    if (firstRow > lastRow || firstColumn > lastColumn) return;
    const ColorScheme& scheme = Theme::of(this).scheme;
    const QColor line = scheme.outlineVariant.value_or(scheme.outline);
    const TextStyle body = VeltoText::body(this);
    QFont plain = body.fontFor(this);
    QFont bold = plain;
    bold.setWeight(QFont::DemiBold);
    const QColor ink = body.colour.value_or(scheme.onSurface);
    // One evaluation serves all cells of this paint; creating it inside the loops would repeat the
    // work for each cell.
    SheetValues values = sheet_.values();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect box = cellRect(row, column);
            painter.setPen(line);
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            const SheetCellLook look = SheetCellLook::of(sheet_.raw(row, column), values.at(row, column));
            painter.setFont(look.bold ? bold : plain);
            painter.setPen(look.ink == SheetCellLook::Ink::error     ? FixedRoles::actions.remove
                           : look.ink == SheetCellLook::Ink::formula ? scheme.primary
                                                                     : ink);
            const QRect inner = box.adjusted(4, 0, -4, 0);
            // The font must be set before this, because the width is measured with the painter's
            // current font and bold text runs wider. The padding leaves 96 - 8 = 88 pixels for
            // text.
            const QString shown = painter.fontMetrics().elidedText(look.text, Qt::ElideRight, inner.width());
            painter.drawText(inner, int(look.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
        }
    }
    // The selection last, so that its frame lies over the neighbours' lines.
    if (row_ >= firstRow && row_ <= lastRow && column_ >= firstColumn && column_ <= lastColumn) {
        const QRect box = cellRect(row_, column_);
        QColor tint = scheme.primary;
        tint.setAlphaF(0.08);
        painter.fillRect(box, tint);
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen two pixels wide reaches one pixel to each side of its path, so insetting by one
        // keeps the frame inside the cell.
        painter.drawRect(QRectF(box).adjusted(1, 1, -1, -1));
    }
    // Checked against the sheet rather than the dirty range, as the selection may be out of
    // bounds. The uneven insets allow for drawRect painting one pixel beyond the rectangle's size,
    // which leaves three pixels free on each side.
    if (hasFocus() && row_ < sheet_.rowCount() && column_ < sheet_.width()) {
        painter.setPen(QPen(scheme.primary, 1, Qt::DotLine));
        painter.drawRect(cellRect(row_, column_).adjusted(3, 3, -4, -4));
    }
}

void SheetGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    const int column = (at.x() - headWidth) / cellWidth;
    const int row = (at.y() - headHeight) / cellHeight;
    // Division truncates towards zero, so x = 10 gives column -30 / 96 = 0, not -1. The explicit
    // comparison with the head size is what keeps head clicks from counting as the first column or
    // row.
    const bool inColumns = at.x() >= headWidth && column < sheet_.width();
    const bool inRows = at.y() >= headHeight && row < sheet_.rowCount();
    if (at.y() < headHeight) {
        if (inColumns) press(-1, column);
    } else if (at.x() < headWidth) {
        // Heads answer to both mouse buttons, cells to the left one only.
        if (inRows) press(row, -1);
    } else if (inColumns && inRows && event->button() == Qt::LeftButton) {
        press(row, column);
    }
}

void SheetGrid::keyPressEvent(QKeyEvent* event) {
    int row = row_;
    int column = column_;
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_F10:
        // Plain F10 goes on to the parent; with Shift it acts as the context-menu key.
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        [[fallthrough]];
    case Qt::Key_Menu:
        // The context-menu key opens the selected cell's row menu, with Ctrl its column menu.
        if (event->modifiers() & Qt::ControlModifier)
            emit columnHeadTapped(column_);
        else
            emit rowHeadTapped(row_);
        return;
    default:
        // Keys such as Enter carry a control character that is not printable and fall through to
        // QWidget, as do Ctrl and Alt shortcuts. The event belongs to Qt and lives only during
        // delivery, so a receiver of typing must use it at once.
        if (!readOnly_ && !event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            emit typing(event);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // The inner max keeps the upper bound at 0 for an empty sheet, since std::clamp is undefined
    // when it is below the lower one. At an edge the same cell is emitted again, which setSelected
    // ignores.
    row = std::clamp(row, 0, std::max(0, sheet_.rowCount() - 1));
    column = std::clamp(column, 0, std::max(0, sheet_.width() - 1));
    emit chosen(row, column, false);
}

void SheetGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(cellRect(row_, column_));
    // Selection changes made while the grid lacked focus were not announced, so the current cell
    // is read out on arrival.
    announceSelected();
}

void SheetGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Takes away the dotted focus mark; the selection frame stays.
    update(cellRect(row_, column_));
}

}  // namespace velto
