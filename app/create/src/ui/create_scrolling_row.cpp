/*
 * Lays a line of widgets inside a scroll area with both scroll bars off. The constructor builds
 * the one inner widget and its layout, and fill swaps that layout's contents, so the inner widget
 * itself stays from one fill to the next.
 */
#include "create/src/ui/create_scrolling_row.h"

#include "toolkit/src/theme.h"

#include <QHBoxLayout>

namespace velto {

CreateScrollingRow::CreateScrollingRow(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    auto* row = new QWidget(this);
    row->setAutoFillBackground(false);
    layout_ = new QHBoxLayout(row);
    const Spacing& spacing = Theme::of(parent).metrics.spacing;
    layout_->setContentsMargins(spacing.s, 0, spacing.s, 0);
    layout_->setSpacing(spacing.xs);
    setWidget(row);
}

void CreateScrollingRow::fill(std::vector<QWidget*> items) {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so fill can be called from a signal of an item it
            // removes; hiding takes the item off the screen until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* owner = layout_->parentWidget();
    for (QWidget* item : items) {
        item->setParent(owner);
        // Labels are never squeezed: the row scrolls instead.
        item->setMinimumWidth(item->sizeHint().width());
        layout_->addWidget(item);
        item->show();
    }
    layout_->addStretch(1);
}

}  // namespace velto
