/*
 * Narrows what TapBand accepts: a release counts for the left button alone, and a held key counts
 * once.
 */
#include "ui/src/controls/pressable.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velto {

Pressable::Pressable(QWidget* parent, std::function<void()> press) : TapBand(std::move(press), parent) {
    // It paints itself; no style sheet background underneath.
    setAttribute(Qt::WA_StyledBackground, false);
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) TapBand::mouseReleaseEvent(event);
    else QWidget::mouseReleaseEvent(event);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
    // Returning here leaves the repeat accepted, so it does not travel on to a parent widget.
    if (isPressKey(event) && event->isAutoRepeat() && isPressable()) return;
    TapBand::keyPressEvent(event);
}

}  // namespace velto
