/*
 * Keeps a wanted diameter and a wanted corner, and turns them into the widget's square geometry in
 * place(), which holds the circle inside the page. Mouse, wheel, touch and trackpad input change
 * those two values, through resizeTo() for size or directly for position. The widget stays square,
 * so hit tests measure the distance from its centre to leave the corners out.
 */
#include "chat_advanced/src/calls/ui/call_self_view.h"

#include "toolkit/src/fixed_roles.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace velto {

CallSelfView::CallSelfView(QWidget* page) : CallVideoView(true, page) {
    setAccessibleName(QStringLiteral("Your camera"));
    // The base class promises to paint every pixel; here the corners outside the circle stay
    // unpainted, so the promise is withdrawn.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // A soft shadow under the round view lifts it off their picture.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(FixedRoles::raisedShadow);
    setGraphicsEffect(shadow);
    place();
}

// A page of 390 by 844 gives 370. The floor of 40 also keeps the clamps that use this as their
// upper bound valid on a page without size.
int CallSelfView::mostOn(QSize page) {
    return std::max(smallest, int(std::floor(0.95 * std::min(page.width(), page.height()))));
}

// The margin of 8 skips a step too small to notice: 140 goes to 160, but 155 goes to 260. Past the
// largest size it starts again at 100.
int CallSelfView::stepFrom(int diameter, QSize page) {
    const std::array<int, 4> sizes = {100, 160, 260, mostOn(page)};
    for (const int size : sizes)
        if (size > diameter + 8) return size;
    return 100;
}

QSize CallSelfView::pageSize() const { return parentWidget() ? parentWidget()->size() : QSize(); }

// Clamped on reading and not in kept_, so a circle of 300 shows as 190 on a page 200 wide and high
// and regains its 300 when the page grows.
int CallSelfView::diameter() const { return std::clamp(kept_, smallest, mostOn(pageSize())); }

void CallSelfView::place() {
    const QSize page = pageSize();
    const int side = diameter();
    const QPoint fallback(page.width() - side - inset, inset);
    // Until a corner is set, the circle sits at the top right: at x 244 for a diameter of 140 on a
    // page 400 wide.
    const QPoint wanted = corner_.value_or(fallback);
    const QPoint held(std::clamp(wanted.x(), 0, std::max(0, page.width() - side)),
                      std::clamp(wanted.y(), 0, std::max(0, page.height() - side)));
    setGeometry(QRect(held, QSize(side, side)));
}

QPointF CallSelfView::centre() const { return QRectF(geometry()).center(); }

bool CallSelfView::inside(QPointF at) const {
    return QLineF(QRectF(rect()).center(), at).length() <= diameter() / 2.0;
}

// The rim is 18 wide at diameter 140 and 6.4 at 40. There is no outer bound, so callers check
// inside() as well.
bool CallSelfView::onRim(QPointF at) const {
    const double rim = std::min(18.0, 0.16 * diameter());
    return QLineF(QRectF(rect()).center(), at).length() >= diameter() / 2.0 - rim;
}

void CallSelfView::resizeTo(double wanted) {
    // Taken before the size changes; the new corner is worked out from the clamped diameter, so
    // the centre holds even at the limits, unless place() must push the circle back into the page.
    const QPointF middle = centre();
    kept_ = std::clamp(int(std::lround(wanted)), smallest, mostOn(pageSize()));
    corner_ = (middle - QPointF(kept_ / 2.0, kept_ / 2.0)).toPoint();
    place();
}

void CallSelfView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    drawPicture(painter);
}

void CallSelfView::mousePressEvent(QMouseEvent* event) {
    if (!inside(event->position())) {
        event->ignore();
        return;
    }
    last_ = event->globalPosition();
    rimResize_ = onRim(event->position());
    // Remembers how far the press was from the exact edge, so the size does not jump: pressed 60
    // from the centre at diameter 140 this is 20, and dragging to 70 gives 160.
    if (rimResize_) rimDifference_ = diameter() - 2 * QLineF(QRectF(rect()).center(), event->position()).length();
    event->accept();
}

void CallSelfView::mouseMoveEvent(QMouseEvent* event) {
    if (!last_) {
        setCursor(onRim(event->position()) && inside(event->position()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
        return;
    }
    const QPointF now = event->globalPosition();
    if (rimResize_) {
        // Global positions are used because the widget itself moves and resizes under the pointer.
        const QPointF middle = parentWidget() ? QPointF(parentWidget()->mapToGlobal(centre().toPoint())) : centre();
        resizeTo(2 * QLineF(middle, now).length() + rimDifference_);
    } else {
        // Starts from where the circle really is, not from the wanted corner, so a drag past the
        // page's edge builds up no distance to undo.
        corner_ = geometry().topLeft() + (now - *last_).toPoint();
        place();
    }
    last_ = now;
}

// Does not call the base class, so a click here emits no tapped().
void CallSelfView::mouseReleaseEvent(QMouseEvent*) {
    last_.reset();
    rimResize_ = false;
}

void CallSelfView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!inside(event->position())) return;
    resizeTo(stepFrom(diameter(), pageSize()));
}

// A usual wheel notch of 120 changes the diameter by 30.
void CallSelfView::wheelEvent(QWheelEvent* event) {
    if (!inside(event->position())) {
        event->ignore();
        return;
    }
    // Scrolling down shrinks it.
    resizeTo(diameter() + event->angleDelta().y() / 4.0);
}

bool CallSelfView::touched(QTouchEvent* event) {
    const QList<QEventPoint>& points = event->points();
    // Refusing the first touch leaves the whole sequence to the page.
    if (event->type() == QEvent::TouchBegin && (points.isEmpty() || !inside(points.first().position()))) {
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel || points.isEmpty()) {
        fingerAt_.reset();
        pinchFrom_.reset();
        return true;
    }
    if (points.size() >= 2) {
        // Two fingers: the circle follows how far apart they are.
        fingerAt_.reset();
        const double apart = QLineF(points[0].globalPosition(), points[1].globalPosition()).length();
        // The first event with two fingers only records the start. Later sizes are scaled from it:
        // 100 apart at diameter 140, then 150 apart, gives 210. A start distance of zero is
        // replaced, as it would be divided by.
        if (!pinchFrom_ || pinchFrom_->first <= 0) pinchFrom_ = {apart, diameter()};
        else resizeTo(pinchFrom_->second * apart / pinchFrom_->first);
        return true;
    }
    // One finger moves it.
    pinchFrom_.reset();
    // After a pinch fingerAt_ is empty, so the first event with one finger only records its place
    // and the circle does not leap.
    const QPointF now = points.first().globalPosition();
    if (fingerAt_) {
        corner_ = geometry().topLeft() + (now - *fingerAt_).toPoint();
        place();
    }
    fingerAt_ = now;
    return true;
}

bool CallSelfView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: return touched(static_cast<QTouchEvent*>(event));
        default: break;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is the change since the last event: 0.1 takes 140 to 154.
            resizeTo(diameter() * (1.0 + gesture->value()));
            return true;
        }
    }
    return CallVideoView::event(event);
}

}  // namespace velto
