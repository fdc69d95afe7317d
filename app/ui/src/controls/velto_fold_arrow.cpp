/*
 * Turns a chevron between closed and open and paints it from a kept picture. setOpen changes the
 * state at once, while turn_ follows it in timer steps, each asking for a repaint, so isOpen and
 * turn can disagree during the movement.
 */
#include "ui/src/controls/velto_fold_arrow.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/kept_picture.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QPainter>

namespace velto {

VeltoFoldArrow::VeltoFoldArrow(bool open, double diameter, QWidget* parent)
    : QWidget(parent), open_(open), diameter_(diameter), turn_(open ? 180 : 0), timer_(new WidgetTimer(this)) {
    setFixedSize(qCeil(diameter), qCeil(diameter));
}

void VeltoFoldArrow::setOpen(bool open) {
    // A repeated value returns here, so it does not disturb a turn that is under way.
    if (open == open_) return;
    open_ = open;
    const double target = open ? 180 : 0;
    if (!Animations::enabled()) {
        turn_ = target;
        update();
        return;
    }
    // 200 ms in steps of 16 ms: 15 degrees a step.
    timer_->startPeriodic(16, [this, target] {
        turn_ += target > turn_ ? 15 : -15;
        // From 0 the turn reaches 180 in 12 steps, about 192 ms, then is set to the exact target
        // and the timer stops.
        if (qAbs(turn_ - target) < 15) {
            turn_ = target;
            timer_->cancel();
        }
        update();
    });
}

void VeltoFoldArrow::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    const QColor face = s.surface;
    const QColor ink = s.onSurfaceVariant.value_or(s.onSurface);
    const qreal ratio = devicePixelRatioF();
    // Holds the values that change the picture; a new one used in the drawing must be added here.
    // Steps of 15 degrees keep it to 13 turns per size and colour set.
    const QString key = QStringLiteral("velto-fold-arrow:%1:%2@%3:%4:%5")
                            .arg(diameter_)
                            .arg(turn_)
                            .arg(ratio)
                            .arg(face.rgba(), 0, 16)
                            .arg(ink.rgba(), 0, 16);
    // Turned glyphs are drawn as outlines, the slowest text Qt draws: the picture is kept.
    QPainter(this).drawPixmap(0, 0, keptPicture(key, size(), ratio, [&](QPainter& p) {
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(turn_);
        // Half of the 1.5 pen falls outside the radius, so 0.75 comes off: diameter 34 gives
        // 16.25.
        const double r = diameter_ / 2 - 0.75;
        QColor rim = QColor::fromRgba(VeltoColors::gradient[1]);
        rim.setAlphaF(0.6f);
        p.setPen(QPen(rim, 1.5));
        p.setBrush(face);
        p.drawEllipse(QPointF(0, 0), r, r);
        const double icon = 0.7 * diameter_;
        VeltoIcons::paint(p, QRectF(-icon / 2, -icon / 2, icon, icon), "expand_more", ink);
    }));
}

}  // namespace velto
