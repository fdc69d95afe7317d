/*
 * Counts down in fixed steps of a periodic timer and not by the clock, so time stands still while
 * the widget is hidden or paused. The first show starts the timer, each tick takes one step off
 * leftMs_, and redraw brings icon, tooltip, text and spoken name in line with the state.
 */
#include "ui/src/bars/banner_countdown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

BannerCountdown::BannerCountdown(int durationMs, QColor colour, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), leftMs_(durationMs), onDone_(std::move(onDone)), colour_(colour), timer_(new WidgetTimer(this)),
      button_(new QToolButton(this)), icon_(new VeltoIcon("pause", 20, colour, button_)),
      seconds_(new QLabel(this)) {
    QHBoxLayout* layout = flushRow(this, Theme::of(parent).metrics.spacing.xxs);
    button_->setAutoRaise(true);
    button_->setFixedSize(32, 32);
    icon_->move(6, 6);
    // Lets clicks on the icon through to the button beneath it.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button_, &QToolButton::clicked, this, &BannerCountdown::togglePause);
    layout->addWidget(button_);
    Theme::of(parent).text.labelLarge.withColour(colour).applyTo(seconds_);
    // Room for "4s" in any digit, so the row does not shift as the seconds change.
    seconds_->setMinimumWidth(seconds_->fontMetrics().horizontalAdvance("00s"));
    layout->addWidget(seconds_);
    redraw();
}

void BannerCountdown::showEvent(QShowEvent*) {
    // Only the first show starts the timer; a later one must not undo a pause.
    if (!started_) {
        started_ = true;
        start();
    }
}

void BannerCountdown::start() {
    timer_->cancel();
    timer_->startPeriodic(tickMs, [this] { tick(); });
}

void BannerCountdown::tick() {
    if (!isVisible() || paused_) return;
    leftMs_ -= tickMs;
    if (leftMs_ > 0) {
        redraw();
        return;
    }
    // The timer stops before the callback, which runs last and touches no member afterwards.
    timer_->cancel();
    if (onDone_) onDone_();
}

void BannerCountdown::togglePause() {
    paused_ = !paused_;
    if (paused_) timer_->cancel();
    else start();
    redraw();
}

// Rounds up, so 3001 ms reads "4s", 3000 ms "3s" and the last 250 ms still "1s".
QString BannerCountdown::shownText() const { return QString::number((qMax(0, leftMs_) + 999) / 1000) + "s"; }

void BannerCountdown::redraw() {
    int seconds = (qMax(0, leftMs_) + 999) / 1000;
    icon_->setName(paused_ ? "play_arrow" : "pause");
    button_->setToolTip(paused_ ? "Resume the countdown" : "Pause the countdown");
    button_->setAccessibleName(button_->toolTip());
    seconds_->setText(shownText());
    QString spoken = QString::number(seconds) + " seconds left";
    setAccessibleName(paused_ ? "Paused, " + spoken : spoken);
}

}  // namespace velto
