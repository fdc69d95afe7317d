/*
 * Runs one stored action from a mouse release or a press key. setTap() keeps focus policy and
 * cursor in step with whether there is an action.
 */
#include "ui/src/controls/tap_band.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velto {

bool isPressKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

TapBand::TapBand(std::function<void()> tap, QWidget* parent) : QWidget(parent) {
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setTap(std::move(tap));
}

void TapBand::setTap(std::function<void()> tap) {
    tap_ = std::move(tap);
    setFocusPolicy(tap_ ? Qt::StrongFocus : Qt::NoFocus);
    if (tap_) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

void TapBand::tap() {
    if (tap_) tap_();
}

void TapBand::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the band runs nothing, so a press can be called off.
    if (tap_ && rect().contains(event->position().toPoint())) tap();
}

void TapBand::keyPressEvent(QKeyEvent* event) {
    if (tap_ && isPressKey(event)) tap();
    else QWidget::keyPressEvent(event);
}

}  // namespace velto
