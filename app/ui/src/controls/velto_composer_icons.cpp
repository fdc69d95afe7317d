/*
 * Paints the composer's two icons directly, without image files, apart from a named icon the send
 * face may be given. Both get their colours from one three-stop gradient, and both scale their
 * strokes by u, a hundredth of the drawn size. Each widget has a fixed size set in its
 * constructor, so the painting relies on that size and does no layout.
 */
#include "ui/src/controls/velto_composer_icons.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {
const int shadowRoom = 5;  // around the send face, for its shadow

QPen gradientPen(const QBrush& brush, double width) { return QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
}  // namespace

QLinearGradient veltoWarmGradient(const QRectF& box) {
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor::fromRgba(VeltoColors::warm[0]));
    g.setColorAt(0.5, QColor::fromRgba(VeltoColors::warm[1]));
    g.setColorAt(1, QColor::fromRgba(VeltoColors::warm[2]));
    return g;
}

VeltoPlusIcon::VeltoPlusIcon(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(34, 34);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VeltoPlusIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget stays 34 by 34 whatever size is asked for: a larger size is capped and a smaller
    // one is centred. Size 20 gives u = 0.2 and an offset of 7.
    const double box = qMin(size_, 34.0), u = box / 100;
    p.translate((34 - box) / 2, (34 - box) / 2);
    QLinearGradient g(QPointF(8 * u, 8 * u), QPointF(92 * u, 92 * u));
    // Just the colour stops are taken from the shared gradient, so the empty box does no harm; g
    // keeps its own ends at 8 and 92 units.
    for (const auto& stop : veltoWarmGradient(QRectF()).stops()) g.setColorAt(stop.first, stop.second);
    p.setPen(gradientPen(g, 6 * u));
    // Half of the 6-unit pen lies outside the radius, so the ring reaches 49 units from the centre
    // and stays within the box.
    p.drawEllipse(QPointF(50 * u, 50 * u), 46 * u, 46 * u);
    p.setPen(gradientPen(g, 9 * u));
    // The bar sits 4 units above the centre, by design.
    p.drawLine(QPointF(30 * u, 46 * u), QPointF(70 * u, 46 * u));
    p.drawLine(QPointF(50 * u, 26 * u), QPointF(50 * u, 74 * u));
}

VeltoSendIcon::VeltoSendIcon(double size, std::optional<QString> icon, std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), size_(size), icon_(std::move(icon)), colour_(colour) {
    setFixedSize(sizeHint());
}

// Rounded up so that a fractional size keeps its last pixel: 43.5 and 44 both give 54.
QSize VeltoSendIcon::sizeHint() const { return QSize(qCeil(size_) + 2 * shadowRoom, qCeil(size_) + 2 * shadowRoom); }

void VeltoSendIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(shadowRoom, shadowRoom, size_, size_);
    const double radius = size_ * 0.28, u = size_ / 100;
    // A soft shadow one unit down: a few widening translucent outlines.
    // Each outline holds a quarter of the kit's 25 % shadow.
    const QColor shadow = veltoShadow(Theme::of(this), 0x40 / 4 / 255.0);
    // Grows the face by 2, 1.5, 1 and 0.5 on each side. The fills overlap, so the shadow is
    // darkest near the face, and the widest ends 3 below it, inside shadowRoom.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shade;
        shade.addRoundedRect(face.translated(0, 1).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), radius + i / 2.0,
                             radius + i / 2.0);
        p.fillPath(shade, shadow);
    }
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    p.fillPath(shape, colour_ ? QBrush(*colour_) : QBrush(veltoWarmGradient(face)));
    if (icon_) {
        // A given icon is 22 wide at any face size, unlike the arrow below.
        VeltoIcons::paint(p, QRectF(face.center() - QPointF(11, 11), QSizeF(22, 22)), *icon_, FixedRoles::actions.ink);
        return;
    }
    p.translate(face.topLeft());
    p.setPen(QPen(FixedRoles::actions.ink, 10 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(44 * u, 50 * u), QPointF(72 * u, 50 * u));
    const QPointF head[3] = {{58 * u, 36 * u}, {73 * u, 50 * u}, {58 * u, 64 * u}};
    p.drawPolyline(head, 3);
    QColor speed = FixedRoles::actions.ink;
    speed.setAlphaF(0.8f);
    p.setPen(QPen(speed, 5 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22 * u, 40 * u), QPointF(34 * u, 40 * u));
    p.drawLine(QPointF(18 * u, 50 * u), QPointF(33 * u, 50 * u));
    p.drawLine(QPointF(22 * u, 60 * u), QPointF(34 * u, 60 * u));
}

}  // namespace velto
