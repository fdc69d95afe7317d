#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

// Read as a check box a screen reader can tick: its state says on or off, and its one action
// flips it as a tap does.
class ToggleSwitchAccessible : public QAccessibleWidget {
public:
    explicit ToggleSwitchAccessible(ToggleSwitch* toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = toggle()->isOn();
        return state;
    }
    QStringList actionNames() const override {
        return toggle()->isEnabled() ? QStringList{toggleAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action != toggleAction() && action != pressAction()) return;
        // After the accessibility call has been answered: a flip may open a dialog.
        QMetaObject::invokeMethod(
            toggle(), [toggle = toggle()] { toggle->flip(); }, Qt::QueuedConnection);
    }

private:
    ToggleSwitch* toggle() const { return static_cast<ToggleSwitch*>(widget()); }
};

QAccessibleInterface* switchFactory(const QString&, QObject* object) {
    auto* toggle = qobject_cast<ToggleSwitch*>(object);
    return toggle ? new ToggleSwitchAccessible(toggle) : nullptr;
}

}  // namespace

ToggleSwitch::ToggleSwitch(bool on, QWidget* parent)
    : QWidget(parent), on_(on), position_(on ? 1 : 0), timer_(new WidgetTimer(this)) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    static const bool factoryInstalled = (QAccessible::installFactory(switchFactory), true);
    (void)factoryInstalled;
    setAccessibleName("switch");
}

void ToggleSwitch::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    slide();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ToggleSwitch::flip() {
    if (!isEnabled()) return;
    setOn(!on_);
    emit toggled(on_);
}

void ToggleSwitch::slide() {
    const double target = on_ ? 1 : 0;
    if (!Animations::enabled()) {
        timer_->cancel();
        position_ = target;
        update();
        return;
    }
    // About 150 ms from end to end.
    timer_->startPeriodic(16, [this, target] {
        position_ += (target > position_ ? 1 : -1) * 0.11;
        if ((target - position_) * (target ? 1 : -1) <= 0) {
            position_ = target;
            timer_->cancel();
        }
        update();
    });
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) flip();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space && event->key() != Qt::Key_Return) return QWidget::keyPressEvent(event);
    flip();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.38);
    QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(on_ ? Qt::NoPen : QPen(s.outline, 2));
    p.setBrush(on_ ? s.primary : s.surfaceContainerHighest.value_or(s.surface));
    p.drawRoundedRect(track, r, r);
    const double knob = on_ ? 24 : 16;
    const double cx = track.left() + r + position_ * (track.width() - 2 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? s.onPrimary : s.outline);
    const QPointF centre(cx, track.center().y());
    p.drawEllipse(centre, knob / 2, knob / 2);
    const double check = theme.components.switchCheckSize;
    if (on_ && check > 0) {
        // A check mark filling a box of that size on the knob.
        QPainterPath mark;
        mark.moveTo(centre + QPointF(-0.3, 0.02) * check);
        mark.lineTo(centre + QPointF(-0.1, 0.22) * check);
        mark.lineTo(centre + QPointF(0.32, -0.2) * check);
        p.setPen(QPen(s.onPrimaryContainer.value_or(s.primary), check / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    }
}

}  // namespace velto
