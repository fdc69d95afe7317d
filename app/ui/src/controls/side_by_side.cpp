/*
 * Switches a row's box layout between horizontal and vertical. Each resize of the row reaches
 * fit() through the event filter, which compares the summed size hints with the row's new width.
 */
#include "ui/src/controls/side_by_side.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

namespace velto {

SideBySideWhileTheyFit::SideBySideWhileTheyFit(QBoxLayout* box, int sideGap, int stackedGap, QWidget* row)
    : QObject(row), box_(box), row_(row), sideGap_(sideGap), stackedGap_(stackedGap) {
    row->installEventFilter(this);
}

bool SideBySideWhileTheyFit::fitsSideBySide(const QBoxLayout* box, int sideGap, int width) {
    const QMargins margins = box->contentsMargins();
    int needed = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < box->count(); ++i) {
        const QWidget* widget = box->itemAt(i)->widget();
        // Hidden widgets, spacers and nested layouts add no width and no gap. isHidden() is false
        // for a widget merely waiting for its parent to be shown.
        if (!widget || widget->isHidden()) continue;
        needed += widget->sizeHint().width();
        ++shown;
    }
    // Three widgets of 80 with a gap of 12 and no margins need 240 + 24 = 264: they fit at 264 and
    // stack at 263.
    if (shown > 1) needed += sideGap * (shown - 1);
    return needed <= width;
}

bool SideBySideWhileTheyFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == row_ && event->type() == QEvent::Resize) fit();
    return false;
}

void SideBySideWhileTheyFit::fit() {
    const bool fits = fitsSideBySide(box_, sideGap_, row_->width());
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box_->direction() == direction) return;
    box_->setDirection(direction);
    box_->setSpacing(fits ? sideGap_ : stackedGap_);
}

}  // namespace velto
