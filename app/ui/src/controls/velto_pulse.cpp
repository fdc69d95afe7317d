/*
 * Wraps a child in an opacity effect and drives it from a timer that runs between the show and
 * hide events. Each tick asks the subclass's opacityAt() for the value at the time since the
 * start, so late or missed ticks don't slow the fade.
 */
#include "ui/src/controls/velto_pulse.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {
// 0 → 1 → 0 over two halves of `half` each, as a share of the way.
double backAndForth(qint64 elapsedUs, qint64 halfUs) {
    // Avoids a modulo by zero for a period too short to halve.
    if (halfUs <= 0) return 0;
    // With a half of 600000, an elapsed time of 1050000 lies in the second half: t is 0.75 and the
    // result 0.25.
    const qint64 within = elapsedUs % (2 * halfUs);
    const double t = double(within % halfUs) / double(halfUs);
    return within < halfUs ? t : 1 - t;
}
}  // namespace

VeltoFade::VeltoFade(QWidget* child, QWidget* parent)
    : QWidget(parent), effect_(new QGraphicsOpacityEffect(this)), timer_(new WidgetTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    effect_->setOpacity(1.0);
    setGraphicsEffect(effect_);
}

double VeltoFade::opacity() const { return effect_->opacity(); }

void VeltoFade::showEvent(QShowEvent*) {
    // A second show event while the timer runs must not restart the fade.
    if (!Animations::enabled() || timer_->isActive()) return;
    startedUs_ = Clock::nowUtc().micros();
    tick();
    timer_->startPeriodic(16, [this] { tick(); });
}

// Back to full opacity, so the child is not left dimmed if it is shown again with animations off.
void VeltoFade::hideEvent(QHideEvent*) {
    timer_->cancel();
    effect_->setOpacity(1.0);
}

void VeltoFade::tick() { effect_->setOpacity(opacityAt(Clock::nowUtc().micros() - startedUs_)); }

VeltoPulse::VeltoPulse(QWidget* child, std::chrono::milliseconds period, QWidget* parent)
    : VeltoFade(child, parent), halfUs_(std::chrono::duration_cast<std::chrono::microseconds>(period).count() / 2) {}

double VeltoPulse::opacityAt(qint64 elapsedUs) const {
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(backAndForth(elapsedUs, halfUs_));
    // Halfway through the first half the eased share is 0.5, which gives 0.675.
    return 1.0 - 0.65 * eased;
}

VeltoFlashing::VeltoFlashing(QWidget* child, QWidget* parent) : VeltoFade(child, parent) {}

double VeltoFlashing::opacityAt(qint64 elapsedUs) const { return 0.25 + 0.75 * backAndForth(elapsedUs, 700000); }

}  // namespace velto
