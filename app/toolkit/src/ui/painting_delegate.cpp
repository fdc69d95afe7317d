/*
 * Leaves each row's content and height to two functions given at construction. paint() first lays
 * a translucent tint over the row's background if it is selected or hovered, then calls the paint
 * function on top; sizeHint() passes the height function the width to measure for.
 */
#include "toolkit/src/ui/painting_delegate.h"

#include "toolkit/src/theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace velto {

namespace {

// The opacities of the theme's state layers over a row.
constexpr double hoveredLayer = 0.08;
constexpr double selectedLayer = 0.12;

int rowWidth(const QStyleOptionViewItem& option) {
    // The viewport excludes the scroll bar, so text that wraps is measured at the width available
    // to it.
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

}  // namespace

PaintingDelegate::PaintingDelegate(Paint paint, Height height, QObject* parent)
    : QStyledItemDelegate(parent), paint_(std::move(paint)), height_(std::move(height)) {}

void PaintingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& theme = Theme::of(option.widget);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // The view uses one painter for many rows, so a pen, font or clip set by the paint function
    // must not carry over to the next.
    painter->save();
    if (selected || hovered) {
        // Selection wins over hover: a row in both states gets the selected tint alone, not the
        // two stacked.
        QColor layer = selected ? theme.scheme.primary : theme.scheme.onSurface;
        layer.setAlphaF(float(selected ? selectedLayer : hoveredLayer));
        painter->fillRect(option.rect, layer);
    }
    paint_(RowPaint{*painter, option.rect, index, theme, selected, hovered});
    painter->restore();
}

QSize PaintingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = rowWidth(option);
    return {width, height_(index, width)};
}

}  // namespace velto
