/*
 * Drives the call controls in and out of their handle by one number, value_, from 0 (out) to 1
 * (tucked). Calls such as tuck(), untuck() and followVideo() set a target; animate() takes fresh
 * pictures of the controls and steps value_ towards it by the clock. After each step moved() turns
 * the number into what shows: the handle's swell, the flight overlay, or the real controls. The
 * overlay reads value_ and the control list by reference, so it paints the drawer's current state.
 * Over video, a timer restarted by presses on the page tucks the controls again.
 */
#include "chat_advanced/src/calls/ui/call_drawer.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "chat_advanced/src/calls/ui/call_drawer_handle.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace velto {

void ControlsBox::setOverVideo(bool over) {
    if (over == overVideo_) return;
    overVideo_ = over;
    update();
}

QColor ControlsBox::fill() const {
    return QColor::fromRgba(overVideo_ ? callColours::controlsBoxOverVideo : callColours::controlsBox);
}

void ControlsBox::paintEvent(QPaintEvent*) {
    FillPainter painter(this, fill());
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}

// The controls in flight between their place and the drawer handle: pictures of them taken as
// the flight starts, drawn along their curves over the page, and the box behind them fading.
class DrawerFlight : public QWidget {
public:
    // value and controls refer to the drawer's own value_ and order_, so a new order or step is
    // seen at the next capture or paint without being passed on.
    DrawerFlight(QWidget* page, const double& value, ControlsBox* box, const std::vector<QWidget*>& controls,
                 QWidget* handle)
        : QWidget(page), value_(value), box_(box), controls_(controls), handle_(handle) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Takes the pictures of the controls where they stand (laid out even while hidden).
    void capture(bool shown) {
        // The old pictures go first, so with shown false the loop in paintEvent has no control to
        // draw.
        shots_.clear();
        if (!shown) return;
        QWidget* page = parentWidget();
        for (QWidget* control : controls_) {
            const QRect place(control->mapTo(page, QPoint(0, 0)), control->size());
            shots_.push_back({control->grab(), place});
        }
        boxPlace_ = QRect(box_->mapTo(page, QPoint(0, 0)), box_->size());
        boxFill_ = box_->fill();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double value = value_;
        QColor fill = boxFill_;
        // The box keeps its full colour for the first half of the way and then fades evenly: at
        // 0.75 it has half its alpha, at 1 none.
        fill.setAlphaF(float(fill.alphaF() * (1 - std::clamp((value - 0.5) / 0.5, 0.0, 1.0))));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(boxPlace_, ControlsBox::cornerRadius, ControlsBox::cornerRadius);
        const QPointF handleCentre = QRectF(handle_->mapTo(parentWidget(), QPoint(0, 0)), handle_->size()).center();
        for (size_t i = 0; i < shots_.size(); ++i) {
            const QPointF centre = QRectF(shots_[i].place).center();
            // With the handle hidden there is nothing to aim at, so the controls fly 120 straight
            // down instead.
            const DrawerPose pose = drawerPose(int(i), value, handle_->isVisible() ? handleCentre - centre : QPointF(0, 120));
            if (pose.opacity <= 0) continue;
            painter.save();
            painter.setOpacity(pose.opacity);
            // Moving the origin to the control's centre makes the turn and the scale act about
            // that centre; the picture is then drawn around the origin.
            painter.translate(centre + pose.offset);
            painter.rotate(pose.turn * 180.0 / M_PI);
            painter.scale(pose.scale, pose.scale);
            const QSizeF size = shots_[i].place.size();
            // The target is in widget units and the source in the picture's own pixels, so a
            // picture grabbed on a high-density screen still comes out at the control's size.
            painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), shots_[i].picture,
                               QRectF(shots_[i].picture.rect()));
            painter.restore();
        }
    }

private:
    struct Shot {
        QPixmap picture;
        QRect place;
    };
    const double& value_;
    ControlsBox* box_;
    const std::vector<QWidget*>& controls_;
    QWidget* handle_;
    std::vector<Shot> shots_;
    QRect boxPlace_;
    QColor boxFill_;
};

namespace {

double easeInOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

}  // namespace

DrawerPose drawerPose(int index, double value, QPointF toHandle) {
    // Each control leaves 80 ms after the one before it and flies for 580 ms of the 900.
    const double from = index * 80.0 / 900.0;
    // Index 0 flies from 0 to 0.644 and index 4 from 0.356 to exactly 1. Later ones are cut off at
    // 1 and fly faster: index 5 has 500 ms. Up to index 11 the start (880 / 900) stays below the
    // end, which the division below needs.
    const double to = std::min((index * 80.0 + 580.0) / 900.0, 1.0);
    const double progress = easeInOutCubic(std::clamp((value - from) / (to - from), 0.0, 1.0));
    if (progress <= 0) return {};
    // The middle point of a quadratic curve that starts at the control's place. It lies 90 above
    // the higher end, so a control rises before it falls: with toHandle (0, 200), half way gives
    // 0.5 * -90 + 0.25 * 200 = 5.
    const QPointF control(0.35 * toHandle.x(), std::min(toHandle.y(), 0.0) - 90);
    DrawerPose pose;
    pose.offset = 2 * (1 - progress) * progress * control + progress * progress * toHandle;
    pose.scale = 1 - 0.8 * progress;
    const bool positive = toHandle.x() > 0 || (toHandle.x() == 0 && toHandle.y() > 0);
    pose.turn = (positive ? 0.6 : -0.6) * progress;
    pose.opacity = 1 - std::clamp((progress - 0.55) / 0.45, 0.0, 1.0);
    return pose;
}

double handleSwell(double value) {
    if (value <= 0.75 || value >= 1) return 1;
    // Half a sine wave: it leaves 1 at 0.75, peaks at 1.18 at 0.875 and is back at 1 when the
    // drawer is tucked.
    return 1 + 0.18 * std::sin(M_PI * (value - 0.75) / 0.25);
}

bool callControlsShown(const CallState& state) {
    return state.inProgress() && !(state.phase == CallPhase::ringing && !state.outgoing);
}

CallDrawer::CallDrawer(VeltoCalls& calls, QWidget* page, QWidget* controls, ControlsBox* box, CallDrawerHandle* handle)
    : QObject(page), calls_(calls), page_(page), controls_(controls), handle_(handle) {
    flight_ = new DrawerFlight(page, value_, box, order_, handle);
    // Presses on any of the page's widgets, also those that take them themselves.
    qApp->installEventFilter(this);
}

void CallDrawer::followVideo(bool overVideo, bool pageOpened) {
    if (overVideo == overVideo_) return;
    overVideo_ = overVideo;
    keepOpen_.cancel();
    if (overVideo) {
        tucked_ = true;
        if (pageOpened) {
            animate(1);
        } else {
            value_ = target_ = 1;
        }
    } else {
        tucked_ = false;
        // A tick still running would write its next step over the 0 set below.
        tick_.cancel();
        value_ = target_ = 0;
    }
}

void CallDrawer::toggle() {
    if (tucked_) untuck();
    else tuck();
}

void CallDrawer::tuck(bool animated) {
    keepOpen_.cancel();
    tucked_ = true;
    if (animated) {
        animate(1);
    } else {
        tick_.cancel();
        value_ = target_ = 1;
    }
    emit turned();
}

void CallDrawer::untuck() {
    tucked_ = false;
    animate(0);
    // Sent after tucked_ has changed, so a listener that reads tucked() gets the new side, though
    // the flight has only begun.
    emit turned();
    keepOpen();
}

void CallDrawer::keepOpen() {
    keepOpen_.cancel();
    if (!overVideo_ || tucked_) return;
    keepOpen_ = Timer::singleShot(keepOpenFor, [this] {
        // Asked again because things may have changed during the wait. A press while a sheet is
        // open also starts this timer, and sheetOpen_ is what stops it from tucking then.
        if (sheetOpen_ || !overVideo_ || tucked_) return;
        tuck();
    }, this);
}

void CallDrawer::animate(double target) {
    // Set before the early return, so a tick that is already running heads for the new target too.
    target_ = target;
    if (value_ == target) return;
    if (!Animations::enabled()) {
        // Without animations the drawer jumps.
        tick_.cancel();
        value_ = target;
        moved();
        return;
    }
    // The flight takes the drawer's whole way in 900 ms; a reversal half way goes back from there.
    flight_->capture(callControlsShown(calls_.state()));
    // The running tick reads movedAt_, from_ and target_ afresh, so resetting them turns a flight
    // round without a second timer. Reversed at 0.6, it needs 540 ms back to 0.
    movedAt_ = Clock::nowUtc().millis();
    from_ = value_;
    if (tick_.isActive()) return;
    // 60 steps a flight, so a whole one ends on its 900 ms.
    tick_ = Timer::periodic(flight / 60, [this] {
        const double travelled = double(Clock::nowUtc().millis() - movedAt_) / double(flight.count());
        // Time passed decides the place, not the number of ticks, so late ticks don't lengthen the
        // flight. The min and max land exactly on target_, which the comparison below relies on.
        value_ = target_ > from_ ? std::min(target_, from_ + travelled) : std::max(target_, from_ - travelled);
        if (value_ == target_) tick_.cancel();
        moved();
    }, this);
    moved();
}

void CallDrawer::moved() {
    // Done before the inPage_ check, so the handle's scale follows the value even while the drawer
    // is put away.
    handle_->setSwell(handleSwell(value_));
    if (!inPage_) return;
    const bool flying = value_ > 0 && value_ < 1;
    flight_->setGeometry(page_->rect());
    flight_->setVisible(flying);
    if (flying) flight_->raise();
    // The real controls take touches only while fully out.
    controls_->setVisible(callControlsShown(calls_.state()) && !tucked_ && !flying);
    flight_->update();
}

QCoro::Task<> CallDrawer::withControlsOut(QCoro::Task<> sheet) {
    // The controls stay out while a sheet of the page is up.
    sheetOpen_ = true;
    keepOpen_.cancel();
    auto showing = attempt(guarded(this, std::move(sheet)));
    // A failure is held in shown instead of being thrown here, so the flag is cleared and the
    // timer started before it goes on to the caller.
    const Attempt<> shown = co_await showing;
    sheetOpen_ = false;
    keepOpen();
    if (!shown) std::rethrow_exception(shown.failure());
}

bool CallDrawer::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere on the page is a touch: the controls stay out for their time again.
    if (event->type() == QEvent::MouseButtonPress && !tucked_) {
        // The application's filter also sees events of objects that are not widgets; for those the
        // cast gives null.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == page_ || page_->isAncestorOf(widget))) keepOpen();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velto
