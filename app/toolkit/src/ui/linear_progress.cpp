/*
 * Paints a track and over it a bar whose rectangle comes from the known share or, without one,
 * from a phase that a 16 ms timer advances. run() decides whether the timer ticks, both when the
 * value is set and when the widget is shown; hiding it cancels the timer, so an unseen bar causes
 * no repaints.
 */
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include <QPainter>

namespace velto {

LinearProgress::LinearProgress(std::optional<double> value, QWidget* parent)
    : QWidget(parent), timer_(new WidgetTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height_);
    setValue(value);
}

void LinearProgress::setValue(std::optional<double> value) {
    if (value) value = qBound(0.0, *value, 1.0);
    value_ = value;
    run();
    update();
}

void LinearProgress::setColours(QColor bar, QColor track) {
    bar_ = bar;
    track_ = track;
    update();
}

void LinearProgress::setBarHeight(int height) {
    height_ = height;
    setFixedHeight(height);
    update();
}

void LinearProgress::showEvent(QShowEvent*) { run(); }
void LinearProgress::hideEvent(QHideEvent*) { timer_->cancel(); }

void LinearProgress::run() {
    // The constructor gets here before the widget is visible, so an indeterminate bar starts
    // moving from showEvent().
    if (value_ || !isVisible() || !Animations::enabled()) {
        timer_->cancel();
        phase_ = 0;
        return;
    }
    // Setting "no share" again leaves the running timer and its phase alone, so the bar does not
    // jump back.
    if (timer_->isActive()) return;
    // Once along the track in about 1.5 s.
    timer_->startPeriodic(16, [this] {
        phase_ += 16.0 / 1500;
        if (phase_ > 1) phase_ -= 1;
        update();
    });
}

QRectF LinearProgress::barRect() const {
    const QRectF track = rect();
    if (value_) return QRectF(track.left(), track.top(), track.width() * *value_, track.height());
    // A bar of 40 % of the track that enters at the start and leaves at the end.
    const double w = track.width() * 0.4, x = -w + phase_ * (track.width() + w);
    return QRectF(x, track.top(), w, track.height()).intersected(track);
}

void LinearProgress::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height() / 2.0;
    QColor track = s.primary;
    track.setAlphaF(0.24f);
    p.setBrush(track_.value_or(track));
    p.drawRoundedRect(rect(), r, r);
    const QRectF bar = barRect();
    if (bar.width() <= 0) return;
    p.setBrush(bar_.value_or(s.primary));
    // The horizontal radius is held to half the bar's width, so a bar 1 px wide on a 4 px track
    // uses 0.5 instead of 2.
    p.drawRoundedRect(bar, qMin(r, bar.width() / 2), r);
}

}  // namespace velto
