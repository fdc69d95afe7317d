/*
 * Shows the picture fitted into the widget and turns mouse, wheel, touchpad and touch input into
 * signals. Drawing input is emitted in photo coordinates, found by inverting the same transform
 * that places the overlay, so both agree at any zoom. A zoom gesture only emits a factor and a
 * widget position; the view stays as it is until setView is called.
 */
#include "photo_editor/src/ui/photo_canvas.h"

#include "toolkit/src/fixed_roles.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

namespace velto {

namespace {
constexpr int margin = 12;
}

PhotoCanvas::PhotoCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
    setAccessibleName(QStringLiteral("Photo being edited"));
    // Touch comes as touch, not as a mouse made from its first finger: one finger is the
    // tool's, two pinch the view.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt no longer clears the widget before painting, so paintEvent has to cover all of it, which
    // its first fill does even without a picture.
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
    // At zoom 1 the whole picture fits, so the pan is dropped and the picture returns to the
    // centre.
    pan_ = zoom_ == 1 ? QPointF() : pan;
    update();
}

QTransform PhotoCanvas::shownToWidget() const {
    if (shown_.isNull()) return {};
    // At least 1 in each direction, so a tiny widget still gives a scale above zero that toPhoto
    // can invert.
    const QSizeF room(std::max(1, width() - 2 * margin), std::max(1, height() - 2 * margin));
    // A 1600 by 900 picture in an 824 by 624 widget has 800 by 600 of room: the smaller of 0.5 and
    // 0.67 wins, and the origin becomes 12, 87.
    const double fit = std::min(room.width() / shown_.width(), room.height() / shown_.height()) * zoom_;
    const QPointF origin = QPointF(width() - shown_.width() * fit, height() - shown_.height() * fit) / 2 + pan_;
    // Qt applies the left factor first: scaling comes before the shift, so the origin is in widget
    // pixels.
    return QTransform::fromScale(fit, fit) * QTransform::fromTranslate(origin.x(), origin.y());
}

QTransform PhotoCanvas::photoToWidget() const { return photoToShown_ * shownToWidget(); }

// Nothing is clamped, so a position beside the picture gives a point outside the photo.
QPointF PhotoCanvas::toPhoto(QPointF widgetAt) const { return photoToWidget().inverted().map(widgetAt); }

void PhotoCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FixedRoles::media.background);
    if (shown_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(shownToWidget());
    painter.drawImage(QPointF(0, 0), shown_);
    // The overlay draws in widget pixels and gets the map from the photo as an argument.
    painter.resetTransform();
    if (overlay_) {
        painter.setRenderHint(QPainter::Antialiasing);
        overlay_(painter, photoToWidget());
    }
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    emit pressed(toPhoto(event->position()));
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Movement without a press that began here is ignored.
    if (pressed_) emit moved(toPhoto(event->position()));
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    emit released(toPhoto(event->position()));
}

void PhotoCanvas::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    // 120 units are one notch. Powers make the steps reversible: one notch up and one down
    // multiply to 1. A purely sideways scroll emits nothing.
    if (steps != 0) emit zoomed(std::pow(1.15, steps), event->position());
    event->accept();
}

bool PhotoCanvas::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        // Returning true for the begin event makes Qt deliver the updates and the end of that
        // touch here.
        case QEvent::TouchCancel: touch(static_cast<QTouchEvent*>(event)); return true;
        case QEvent::NativeGesture: {
            // A touchpad's pinch: its value is the change of scale since the last event.
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() != Qt::ZoomNativeGesture) break;
            // A value of -1 or less would give a factor of zero or below; such an event is
            // swallowed without a signal.
            if (gesture->value() > -1) emit zoomed(1 + gesture->value(), gesture->position());
            return true;
        }
        default: break;
    }
    return QWidget::event(event);
}

// touchPressed_ means a one-finger stroke is open, pinching_ lasts from the second finger until
// the touch ends, and pinchSpread_ is the last distance between the fingers, 0 when there is none
// to compare with.
void PhotoCanvas::touch(QTouchEvent* event) {
    event->accept();
    const QList<QEventPoint>& points = event->points();
    const bool ended = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (points.size() >= 2 && !ended) {
        // A second finger: the line the first one began is taken back, and the two pinch.
        if (touchPressed_) emit cancelled();
        touchPressed_ = false;
        pinching_ = true;
        const QPointF a = points[0].position(), b = points[1].position();
        const double spread = QLineF(a, b).length();
        // The first event of a pinch only records the distance. After that each factor is relative
        // to the previous event: from 200 to 220 emits 1.1 around the midpoint.
        if (pinchSpread_ > 0 && spread > 0) emit zoomed(spread / pinchSpread_, (a + b) / 2);
        pinchSpread_ = spread;
        return;
    }
    // Forgotten as soon as fewer than two fingers remain; otherwise a finger put down again
    // elsewhere would make the zoom jump.
    pinchSpread_ = 0;
    if (pinching_) {
        // The fingers of a pinch that lift one by one draw nothing.
        if (ended) pinching_ = false;
        return;
    }
    if (points.isEmpty()) return;
    const QPointF at = toPhoto(points.front().position());
    if (event->type() == QEvent::TouchCancel) {
        if (touchPressed_) emit cancelled();
        touchPressed_ = false;
    } else if (!touchPressed_ && !ended) {
        touchPressed_ = true;
        emit pressed(at);
    } else if (touchPressed_ && ended) {
        touchPressed_ = false;
        emit released(at);
    } else if (touchPressed_) {
        emit moved(at);
    }
}

}  // namespace velto
