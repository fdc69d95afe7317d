#include "ui/src/controls/velto_fold_arrow.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QPainter>

namespace velto {

VeltoFoldArrow::VeltoFoldArrow(bool open, double diameter, QWidget* parent)
    : QWidget(parent), open_(open), diameter_(diameter), turn_(open ? 180 : 0), timer_(new WidgetTimer(this)) {
    setFixedSize(qCeil(diameter), qCeil(diameter));
}

void VeltoFoldArrow::setOpen(bool open) {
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
        if (qAbs(turn_ - target) < 15) {
            turn_ = target;
            timer_->cancel();
        }
        update();
    });
}

void VeltoFoldArrow::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(turn_);
    const double r = diameter_ / 2 - 0.75;
    QColor rim = QColor::fromRgba(VeltoColors::gradient[1]);
    rim.setAlphaF(0.6f);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(s.surface);
    p.drawEllipse(QPointF(0, 0), r, r);
    const double icon = 0.7 * diameter_;
    VeltoIcons::paint(p, QRectF(-icon / 2, -icon / 2, icon, icon), "expand_more",
                      s.onSurfaceVariant.value_or(s.onSurface));
}

}  // namespace velto
