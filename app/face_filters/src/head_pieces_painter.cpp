// The crown, the tiara and the party hat, each drawn from a point near the top of the head.
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <cmath>

namespace velto::face_painting {

namespace {

void gem(QPainter& canvas, QPointF centre, double radius, QColor colour) {
    fill(canvas, circlePath(centre, radius), colour);
    // The highlight sits up and to the left; its far side reaches 0.72 of the radius, so it stays
    // inside the stone.
    fill(canvas, circlePath(centre + QPointF(-0.3 * radius, -0.3 * radius), 0.3 * radius), argb(0xB3FFFFFF));
}

void glint(QPainter& canvas, QPointF centre, double size) { fill(canvas, star(centre, 4, size, 0.22 * size), argb(0xF2FFFFFF)); }

}  // namespace

void paintCrown(QPainter& canvas, const Local& local) {
    canvas.save();
    // Starts a little below the top of the head, so the crown sits on the head and not above it.
    // Its size is fixed in face units and doesn't follow the head's width.
    canvas.translate(local.top + QPointF(0, 0.12));
    QPainterPath outline = newPath();
    outline.moveTo(-0.72, 0);
    // The outer points lean outwards, from 0.72 at the base to 0.7776 at the tip. The gems below
    // repeat the three tip positions and must move with them.
    outline.lineTo(-0.7776, -0.62);
    outline.lineTo(-0.36, -0.2604);
    outline.lineTo(0, -0.6944);
    outline.lineTo(0.36, -0.2604);
    outline.lineTo(0.7776, -0.62);
    outline.lineTo(0.72, 0);
    outline.quadTo(0, 0.12, -0.72, 0);
    outline.closeSubpath();
    fill(canvas, outline, linear({0, -0.62}, {0, 0.1}, {argb(0xFFFFE082), argb(0xFFF5A623)}));
    canvas.save();
    canvas.setClipPath(outline, Qt::IntersectClip);
    QPainterPath band = newPath();
    // A plain rectangle is enough, since the clip shapes its sides and its lower edge to the
    // crown.
    band.addRect(QRectF(QPointF(-0.82, -0.2), QPointF(0.82, 0.2)));
    fill(canvas, band, argb(0x59B7791F));
    canvas.restore();
    // Outside the clip, so the line keeps its full width, and before the gems, which cover its
    // corners at the tips.
    strokePath(canvas, outline, stroke(argb(0xFFB7791F), 0.035, Qt::FlatCap, Qt::RoundJoin));
    const QColor red = argb(0xFFE53935);
    const QColor green = argb(0xFF43A047);
    gem(canvas, {-0.7776, -0.62}, 0.065, red);
    gem(canvas, {0, -0.6944}, 0.075, argb(0xFF1E88E5));
    gem(canvas, {0.7776, -0.62}, 0.065, red);
    gem(canvas, {-0.38, -0.06}, 0.055, green);
    gem(canvas, {0, -0.04}, 0.06, red);
    gem(canvas, {0.38, -0.06}, 0.055, green);
    canvas.restore();
}

void paintTiara(QPainter& canvas, const Local& local) {
    // The floor keeps the tiara from shrinking on a narrow face; at 0.95 the half-width `c` is
    // about 0.82.
    const double h = std::max(local.halfWidth, 0.95);
    const double c = 0.8 * 1.08 * h;
    // The lower wire is exactly 0.16 (x / c)² high, so this is that curve raised by 0.065, close
    // to the upper wire. The arches take their feet from it.
    const auto bandY = [&](double x) { return 0.16 * (x / c) * (x / c) - 0.065; };
    canvas.save();
    canvas.translate(local.top + QPointF(0, 0.06));

    QPainterPath tiara = newPath();
    tiara.moveTo(-c, 0.16);
    tiara.quadTo(0, -0.16, c, 0.16);
    tiara.moveTo(-0.97 * c, 0.095);
    tiara.quadTo(0, -0.225, 0.97 * c, 0.095);
    QList<QPointF> tips;
    QList<double> gemRadii;
    // Seven arches, 0.27 `c` apart and lower towards the sides. The outermost foot lands at 0.955
    // `c`, still within the upper wire's end at 0.97.
    for (int i = -3; i <= 3; ++i) {
        const double x0 = 0.27 * i * c;
        const double m = bandY(x0);
        const int far = std::abs(i);
        const double height = far == 0 ? 0.62 : far == 1 ? 0.42 : far == 2 ? 0.3 : 0.2;
        const double t = i == 0 ? 0.2 * c : 0.145 * c;
        const double a = 0.15 * t;
        tiara.moveTo(x0 - t, bandY(x0 - t));
        // The control point lies close to the axis at 0.55 of the height, which bends the sides
        // inwards and draws the arch into a sharp tip.
        tiara.quadTo(x0 - a, m - 0.55 * height, x0, m - height);
        tiara.quadTo(x0 + a, m - 0.55 * height, x0 + t, bandY(x0 + t));
        // Both lists grow together and share one index: 3 is the middle tip, 1 and 5 are the ones
        // two steps from it. The glints at the end rely on this.
        tips.append({x0, m - height});
        gemRadii.append(i == 0 ? 0.05 : 0.036);
    }
    // The same path twice, broad and grey and then narrower and bright, leaves a rim of 0.011 on
    // each side that sets the metal off from the hair.
    strokePath(canvas, tiara, stroke(argb(0xE67E8A9C), 0.052, Qt::RoundCap, Qt::RoundJoin));
    strokePath(canvas, tiara,
               stroke(linear({0, -0.7}, {0, 0.2}, {argb(0xFFFFFFFF), argb(0xFFE1E6EE), argb(0xFFAEB8C7)}), 0.03, Qt::RoundCap,
                      Qt::RoundJoin));
    const QColor ice = argb(0xFFD6ECFF);
    for (int j = -5; j <= 5; ++j) {
        const double x = 0.17 * j * c;
        // About halfway between the two wires, which are 0.065 apart in the middle.
        gem(canvas, {x, 0.16 * (x / c) * (x / c) - 0.033}, 0.02, ice);
    }
    const QColor setting = argb(0xFF8E99AB);
    for (qsizetype i = 0; i < tips.size(); ++i) {
        fill(canvas, circlePath(tips[i], gemRadii[i] + 0.012), setting);
        gem(canvas, tips[i], gemRadii[i], ice);
    }
    QPainterPath drop = newPath();
    drop.moveTo(0, -0.42);
    drop.cubicTo(0.1, -0.3, 0.085, -0.17, 0, -0.17);
    drop.cubicTo(-0.085, -0.17, -0.1, -0.3, 0, -0.42);
    drop.closeSubpath();
    // The fill covers the inner half of this line, so 0.015 of it remains as the setting.
    strokePath(canvas, drop, stroke(setting, 0.03, Qt::RoundCap, Qt::RoundJoin));
    fill(canvas, drop, linear({0, -0.42}, {0, -0.17}, {argb(0xFFFFA6C9), argb(0xFFD81B78)}));
    fill(canvas, circlePath({-0.022, -0.27}, 0.02), argb(0xB3FFFFFF));
    glint(canvas, tips[3] + QPointF(0.03, -0.03), 0.09);
    glint(canvas, tips[1] + QPointF(-0.02, -0.02), 0.06);
    glint(canvas, tips[5] + QPointF(0.02, -0.02), 0.06);
    canvas.restore();
}

void paintPartyHat(QPainter& canvas, const Local& local) {
    canvas.save();
    canvas.translate(local.top + QPointF(0.1, 0.14));
    // The tip leans towards eye B's side.
    canvas.rotate(qRadiansToDegrees(0.18));
    QPainterPath cone = newPath();
    cone.moveTo(-0.6, 0);
    cone.lineTo(0, -1.3);
    cone.lineTo(0.6, 0);
    cone.quadTo(0, 0.16, -0.6, 0);
    cone.closeSubpath();

    canvas.save();
    canvas.setClipPath(cone, Qt::IntersectClip);
    fill(canvas, cone, argb(0xFF29B6F6));
    // The clip is already fixed in place, so this turns the stripes alone; set before the clip it
    // would tilt the cone too.
    canvas.rotate(qRadiansToDegrees(-0.5));
    QPainterPath stripes = newPath();
    // Bands 0.13 thick every 0.3, long and numerous enough to cover the cone at this tilt.
    for (int i = -8; i <= 8; ++i) stripes.addRect(QRectF(QPointF(-3, 0.3 * i), QPointF(3, 0.3 * i + 0.13)));
    fill(canvas, stripes, argb(0xFFFFD54F));
    canvas.restore();

    // Painted after the restore, so the shading runs straight across the cone and not along the
    // stripes.
    fill(canvas, cone, linear({-0.6, 0}, {0.6, 0}, {argb(0x33FFFFFF), argb(0x00FFFFFF), argb(0x38000000)}, {0, 0.45, 1}));
    for (int i = 0; i <= 8; ++i) {
        const double k = i / 8.0;
        // The quadratic curve of the cone's lower edge, worked out by hand: k = 0.5 gives (0,
        // 0.08). The balls are 0.15 apart in x with a radius of 0.095, so they overlap into an
        // unbroken trim.
        fill(canvas, circlePath({(1 - k) * (1 - k) * -0.6 + k * k * 0.6, 2 * (1 - k) * k * 0.16}, 0.095), argb(0xFFFFFFFF));
    }
    fill(canvas, circlePath({0, -1.3}, 0.14), argb(0xFFFF5C8A));
    fill(canvas, circlePath({-0.04, -1.34}, 0.045), argb(0x80FFFFFF));
    canvas.restore();
}

}  // namespace velto::face_painting
