/*
 * Draws a picture centred in the widget with an overlay on top, and passes pointer input on in
 * photo coordinates. Two transforms are chained for this: photo to shown picture, set with the
 * picture, and shown picture to widget, worked out anew from size, zoom and pan. Wheel and pinch
 * only report a factor and a widget position; the view changes when setView is called.
 */
#include "photo_editor/src/photo_canvas.h"

#include "toolkit/src/fixed_roles.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

namespace velto {

namespace {
constexpr int margin = 12;
}

PhotoCanvas::PhotoCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
    grabGesture(Qt::PinchGesture);
    // Qt no longer clears the background, so paintEvent must fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PhotoCanvas::setPicture(QImage shown, QTransform photoToShown) {
    shown_ = std::move(shown);
    photoToShown_ = photoToShown;
    update();
}

void PhotoCanvas::setOverlay(std::function<void(QPainter&, const QTransform&)> overlay) {
    overlay_ = std::move(overlay);
    update();
}

void PhotoCanvas::setView(double zoom, QPointF pan) {
    zoom_ = std::clamp(zoom, 1.0, 8.0);
    // At zoom 1 the pan is dropped, which puts the picture back in the centre.
    pan_ = zoom_ == 1 ? QPointF() : pan;
    update();
}

QTransform PhotoCanvas::shownToWidget() const {
    if (shown_.isNull()) return {};
    // A 424 by 324 widget leaves 400 by 300, so an 800 by 600 picture gets a fit of 0.5 and starts
    // at 12, 12. The lower limit of 1 keeps the scale above zero in a tiny widget, so toPhoto can
    // invert it.
    const QSizeF room(std::max(1, width() - 2 * margin), std::max(1, height() - 2 * margin));
    const double fit = std::min(room.width() / shown_.width(), room.height() / shown_.height()) * zoom_;
    const QPointF origin = QPointF(width() - shown_.width() * fit, height() - shown_.height() * fit) / 2 + pan_;
    return QTransform::fromScale(fit, fit) * QTransform::fromTranslate(origin.x(), origin.y());
}

QTransform PhotoCanvas::photoToWidget() const { return photoToShown_ * shownToWidget(); }

QPointF PhotoCanvas::toPhoto(QPointF widgetAt) const { return photoToWidget().inverted().map(widgetAt); }

void PhotoCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FixedRoles::media.background);
    if (shown_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(shownToWidget());
    painter.drawImage(QPointF(0, 0), shown_);
    // The overlay paints in widget pixels and applies the passed transform itself.
    painter.resetTransform();
    if (overlay_) {
        painter.setRenderHint(QPainter::Antialiasing);
        overlay_(painter, photoToWidget());
    }
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Moves and releases are passed on only after a left press on this widget.
    pressed_ = true;
    if (input_.press) input_.press(toPhoto(event->position()));
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && input_.move) input_.move(toPhoto(event->position()));
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (input_.release) input_.release(toPhoto(event->position()));
}

void PhotoCanvas::wheelEvent(QWheelEvent* event) {
    if (!input_.zoom) return;
    // One wheel notch is 120 units; 240 gives two steps and a factor of 1.15 squared, about 1.32.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) input_.zoom(std::pow(1.15, steps), event->position());
    event->accept();
}

bool PhotoCanvas::event(QEvent* event) {
    if (event->type() == QEvent::Gesture && input_.zoom) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // scaleFactor is the change since the last pinch event, so factors multiply up as the
            // wheel's do.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                input_.zoom(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace velto
