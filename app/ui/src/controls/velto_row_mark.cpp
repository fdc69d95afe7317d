/*
 * Lays out or paints small fixed-size marks. The tick is painted by hand in layers: the soft
 * shadow first, then the filled disc with its outline, then the check mark when selected.
 */
#include "ui/src/controls/velto_row_mark.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "ui/src/overlays/overlay_colours.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QPainter>

namespace velto {

namespace {
const int tickShadow = 3;  // room for the tick's shadow
}

VeltoRowMark::VeltoRowMark(QString icon, QColor colour, QWidget* child, QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tinted icon is made only when no child is given.
    layout->addWidget(child ? child : new VeltoIcon(icon, 20, VeltoTint::inkOn(Theme::of(parent), colour)), 0,
                      Qt::AlignCenter);
}

SelectTick::SelectTick(bool selected, double size, QWidget* parent)
    : QWidget(parent), selected_(selected), size_(size) {
    // Leaves the shadow's room on each side of the rounded-up size: 20.5 becomes 21 + 6 = 27.
    setFixedSize(qCeil(size) + 2 * tickShadow, qCeil(size) + 2 * tickShadow);
}

QColor SelectTick::fill() const {
    if (selected_) return Theme::of(this).scheme.primary;
    return overlayColours::tickUnticked;
}

void SelectTick::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(tickShadow, tickShadow, size_, size_);
    // Draws the largest disc first, each one pixel lower than the circle. The faint layers (0.54 /
    // 4 = 0.135 alpha each) add up towards the middle, so the shadow fades outwards.
    for (int i = tickShadow; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        QColor shade = overlayColours::tickShade;
        shade.setAlphaF(0.54f / (tickShadow + 1));
        p.setBrush(shade);
        p.drawEllipse(circle.adjusted(-i, -i + 1, i, i + 1));
    }
    p.setBrush(fill());
    p.setPen(QPen(FixedRoles::actions.ink, 2));
    // The pen is 2 wide and centred on its path, so the inset of 1 keeps the outline inside the
    // circle.
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    if (selected_) {
        // For a size of 20 the check mark is 14 wide, centred on the disc.
        const double c = checkSize();
        VeltoIcons::paint(p, QRectF(circle.center() - QPointF(c / 2, c / 2), QSizeF(c, c)), "check", FixedRoles::actions.ink);
    }
}

QWidget* veltoBusyDot(double size, QColor colour, QWidget* parent) {
    return new BusySpinner(qRound(size), 2, colour, parent);
}

}  // namespace velto
