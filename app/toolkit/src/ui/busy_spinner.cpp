/*
 * Paints an arc whose angle a timer moves on while the widget is shown. Hiding cancels the timer
 * but keeps the angle, so the arc goes on from there when shown again.
 */
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/widget_timer.h"
#include <QPainter>

namespace velto {

BusySpinner::BusySpinner(int size, double strokeWidth, QColor colour, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(strokeWidth), colour_(colour), timer_(new WidgetTimer(this)) {
    setFixedSize(size, size);
}

void BusySpinner::showEvent(QShowEvent*) {
    if (!Animations::enabled()) return;
    timer_->startPeriodic(16, [this] {
        // 8 degrees every 16 ms makes a turn in 45 steps, about 0.72 seconds.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void BusySpinner::hideEvent(QHideEvent*) { timer_->cancel(); }

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on its path, so half a stroke of inset keeps the outer edge inside the
    // widget.
    QRectF r = QRectF(rect()).adjusted(stroke_ / 2, stroke_ / 2, -stroke_ / 2, -stroke_ / 2);
    if (track_.alpha()) {
        p.setPen(QPen(track_, stroke_));
        p.drawEllipse(r);
    }
    p.setPen(QPen(colour_, stroke_, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock: 90 starts at the top, and
    // subtracting the angle turns the arc clockwise.
    p.drawArc(r, (90 - angle_) * 16, -270 * 16);
}

}  // namespace velto
