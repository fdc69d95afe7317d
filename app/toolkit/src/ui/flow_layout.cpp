/*
 * Places items left to right at their hinted widths and starts a new row when the next one does
 * not fit. The same routine places and measures: setGeometry() runs it with `apply` on,
 * heightForWidth() with it off, so the height reported matches the rows laid out. The layout owns
 * its items and deletes those still in it when it is destroyed.
 */
#include "toolkit/src/ui/flow_layout.h"
#include <QWidget>

namespace velto {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // The null for an index out of range is what ends the destructor's loop once the list is
    // empty.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        width += item->sizeHint().width() + (width ? hSpacing_ : 0);
        height = qMax(height, item->sizeHint().height());
    }
    QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& outer, bool apply) const {
    QRect rect = outer.marginsRemoved(contentsMargins());
    // Gather rows first so that a row can be pushed to the end edge as a whole.
    QList<QList<QLayoutItem*>> rows(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        int w = item->sizeHint().width();
        // The x > 0 test lets an item wider than the row start it instead of leaving an empty row
        // above. With width 100, gap 8 and items of 40, 40 and 30, the second ends at 88 and the
        // third would end at 126, so it wraps.
        if (x > 0 && x + w > rect.width()) {
            rows.append(QList<QLayoutItem*>());
            x = 0;
        }
        rows.last().append(item);
        x += w + hSpacing_;
    }
    int y = rect.top();
    for (const auto& row : rows) {
        if (row.isEmpty()) continue;
        // Starts one gap below zero because each item adds a gap after itself: two items of 40
        // with gap 8 give -8 + 48 + 48 = 88.
        int rowWidth = -hSpacing_, rowHeight = 0;
        for (QLayoutItem* item : row) {
            rowWidth += qMin(item->sizeHint().width(), rect.width()) + hSpacing_;
            rowHeight = qMax(rowHeight, item->sizeHint().height());
        }
        // QRect::right() is the last pixel inside, hence the + 1: a row of 88 in a width of 100
        // starts at 99 + 1 - 88 = 12.
        int left = alignEnd_ ? rect.right() + 1 - rowWidth : rect.left();
        for (QLayoutItem* item : row) {
            // An item wider than the whole row gets the row: its label is cut, not the card.
            QSize hint = item->sizeHint();
            hint.setWidth(qMin(hint.width(), rect.width()));
            if (apply) item->setGeometry(QRect(QPoint(left, y), hint));
            left += hint.width() + hSpacing_;
        }
        y += rowHeight + vSpacing_;
    }
    QMargins m = contentsMargins();
    return y - vSpacing_ - rect.top() + m.top() + m.bottom();
}

}  // namespace velto
