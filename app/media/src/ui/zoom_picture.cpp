/*
 * Turns wheel, pinch and drag input into one transform and gives the child view the rectangle that
 * this widget maps to under it. Input that changes the picture goes through setTransformation,
 * where apply() clamps the transform and places the child before check() judges the zoomed state,
 * so the state reflects what is really shown.
 */
#include "media/src/ui/zoom_picture.h"

#include <QMouseEvent>
#include <QLineF>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velto {

ZoomPicture::ZoomPicture(const std::function<QWidget*(QWidget*)>& child, std::function<void(bool)> onZoomed,
                         double maxScale, QWidget* parent)
    : QWidget(parent), child_(child(this)), onZoomed_(std::move(onZoomed)), maxScale_(maxScale) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without this attribute Qt sends the widget no touch events, and touch() would not run.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void ZoomPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scale stays, but the offsets must be clamped again for the new size.
    apply();
}

void ZoomPicture::zoomBy(double factor, QPointF centre) {
    const double scale = transform_.m11();
    const double next = std::clamp(scale * factor, 1.0, maxScale_);
    if (next == scale) return;
    // The step after clamping, not `factor`: at scale 2 with a limit of 4, a factor of 3 gives a
    // step of 2.
    const double step = next / scale;
    // Keep the point under `centre` where it is.
    QTransform around;
    // QTransform applies the last call first: `centre` moves to the origin, is scaled there and
    // moves back.
    around.translate(centre.x(), centre.y());
    around.scale(step, step);
    around.translate(-centre.x(), -centre.y());
    setTransformation(transform_ * around);
}

void ZoomPicture::setTransformation(const QTransform& transform) {
    transform_ = transform;
    apply();
    check();
}

// Rebuilds the transform from its horizontal scale and offsets alone, so rotation, shear or a
// different vertical scale is dropped.
void ZoomPicture::apply() {
    const double scale = transform_.m11();
    if (scale <= 1.0) {
        transform_ = QTransform();
    } else {
        // The picture never leaves a gap at an edge it covers.
        const QSizeF shown(width() * scale, height() * scale);
        // At width 400 and scale 2 the picture is 800 wide, so dx stays within -400 .. 0.
        const double dx = std::clamp(transform_.dx(), width() - shown.width(), 0.0);
        const double dy = std::clamp(transform_.dy(), height() - shown.height(), 0.0);
        transform_ = QTransform(scale, 0, 0, scale, dx, dy);
    }
    child_->setGeometry(transform_.mapRect(QRectF(rect())).toAlignedRect());
}

void ZoomPicture::check() {
    // Scales between 1 and 1.01 still count as at rest.
    const bool now = std::max(std::abs(transform_.m11()), std::abs(transform_.m22())) > zoomedAbove;
    if (now == zoomed_) return;
    zoomed_ = now;
    if (onZoomed_) onZoomed_(now);
}

void ZoomPicture::wheelEvent(QWheelEvent* event) {
    // An angle of 120 zooms by about 1.2 and -120 by its inverse, so equal turns back and forth
    // cancel out.
    zoomBy(std::pow(1.0015, event->angleDelta().y()), event->position());
    event->accept();
}

bool ZoomPicture::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change, not a scale: 0.1 zooms by 1.1.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent*>(event));
        // TouchBegin must be accepted, or the updates that follow it don't arrive.
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void ZoomPicture::touch(QTouchEvent* event) {
    QList<QPointF> down;
    if (event->type() != QEvent::TouchEnd && event->type() != QEvent::TouchCancel)
        for (const QEventPoint& point : event->points())
            if (point.state() != QEventPoint::Released) down << point.position();
    if (down.size() == 2) {
        // Forgetting the single finger here, and the span below, keeps the picture from jumping
        // when the number of fingers changes.
        fingerFrom_.reset();
        const double span = QLineF(down[0], down[1]).length();
        // Each step scales by how far the fingers moved apart since the last one.
        if (pinchSpan_ && *pinchSpan_ > 0 && span > 0) zoomBy(span / *pinchSpan_, (down[0] + down[1]) / 2);
        pinchSpan_ = span;
        return;
    }
    pinchSpan_.reset();
    if (down.size() != 1 || !zoomed_) {
        fingerFrom_.reset();
        return;
    }
    // One finger moves a zoomed picture by its drag, from where it stood at the last step.
    if (fingerFrom_) {
        const QPointF moved = down[0] - *fingerFrom_;
        setTransformation(transform_ * QTransform::fromTranslate(moved.x(), moved.y()));
    }
    fingerFrom_ = down[0];
}

void ZoomPicture::mousePressEvent(QMouseEvent* event) {
    if (!zoomed_) {
        // Ignored, the press goes on to the parent widget.
        event->ignore();
        return;
    }
    dragFrom_ = event->position();
    event->accept();
}

void ZoomPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        event->ignore();
        return;
    }
    const QPointF moved = event->position() - *dragFrom_;
    dragFrom_ = event->position();
    setTransformation(transform_ * QTransform::fromTranslate(moved.x(), moved.y()));
}

void ZoomPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        event->ignore();
        return;
    }
    dragFrom_.reset();
}

}  // namespace velto
