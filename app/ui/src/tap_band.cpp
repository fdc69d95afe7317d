/*
 * Runs a stored action when the mouse is released inside the area, or when Return, Enter or Space
 * is pressed while it has the focus.
 */
#include "ui/src/tap_band.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velto {

TapBand::TapBand(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapBand::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging out of the area before letting go cancels the tap.
    if (rect().contains(event->position().toPoint())) tap_();
}

void TapBand::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) tap_();
    else QWidget::keyPressEvent(event);
}

}  // namespace velto
