// Glasses, googly eyes, love hearts and the cat; the eyes sit at (−0.5, 0) and (0.5, 0).
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <cmath>

namespace velto::face_painting {

void paintGlasses(QPainter& canvas, const Local& local) {
    const QPen frame = stroke(argb(0xFF161618), 0.075, Qt::RoundCap);
    // The arms start at the lens's outer edge, 0.5 + 0.41 = 0.91. The minimum of 0.98 keeps them
    // pointing outwards on a narrow face: a half width of 0.8 gives 0.98, one of 1.2 stays 1.2.
    const double a = std::max(local.halfWidth, 0.98);
    for (double side : {-1.0, 1.0}) {
        QPainterPath lens = newPath();
        lens.addRoundedRect(QRectF(QPointF(0.5 * side - 0.41, -0.25), QPointF(0.5 * side + 0.41, 0.35)), 0.2, 0.2);
        fill(canvas, lens, argb(0x3888A4B8));
        strokePath(canvas, lens, frame);
        QPainterPath arm = newPath();
        arm.moveTo(0.91 * side, -0.05);
        arm.lineTo(side * a, -0.01);
        strokePath(canvas, arm, frame);
        QPainterPath glint = newPath();
        // These offsets are not multiplied by side, so both lenses catch the light on the same
        // side instead of mirroring each other.
        glint.moveTo(0.5 * side - 0.24, -0.05);
        glint.lineTo(0.5 * side - 0.1, -0.15);
        strokePath(canvas, glint, stroke(argb(0x8CFFFFFF), 0.035, Qt::RoundCap));
    }
    QPainterPath bridge = newPath();
    // The ends at ±0.09 meet the inner edges of the lenses, 0.5 − 0.41; changing the lens width
    // means moving them too.
    bridge.moveTo(-0.09, -0.01);
    bridge.quadTo(0, -0.12, 0.09, -0.01);
    strokePath(canvas, bridge, frame);
}

void paintGoogly(QPainter& canvas, QPointF direction, double time) {
    const double size = std::hypot(direction.x(), direction.y());
    // The pupils hang towards the bottom of the picture, whatever the face's tilt.
    const QPointF g = size < 0.000001 ? QPointF(0, 1) : direction / size;
    for (const auto& [x, phase] : {std::pair{-0.5, 0.9}, std::pair{0.5, 4.0}}) {
        // The shadow is 0.02 larger than the ball and 0.035 lower, so it shows mainly beneath it.
        // It has to be drawn first.
        fill(canvas, circlePath({x, 0.015}, 0.39), argb(0x40000000), 0.04);
        const QPainterPath ball = circlePath({x, -0.02}, 0.37);
        fill(canvas, ball, argb(0xFFFFFFFF));
        strokePath(canvas, ball, stroke(argb(0xFF1A1A1A), 0.04));
        // Two sines of different speeds keep the swing from looking like a plain pendulum, and the
        // separate phases keep the eyes out of step. The angle stays within 0.55 + 0.25 = 0.8
        // radians either way.
        const double phi = 0.55 * std::sin(5.2 * time + phase) + 0.25 * std::sin(2 * phase + 2.3 * time);
        const QPointF turned(g.x() * std::cos(phi) - g.y() * std::sin(phi), g.x() * std::sin(phi) + g.y() * std::cos(phi));
        // The pupil's far edge lies 0.16 + 0.17 = 0.33 from the ball's centre, inside the
        // outline's inner edge at 0.35, so it never crosses the rim at any angle.
        const QPointF pupil = QPointF(x, -0.02) + 0.16 * turned;
        fill(canvas, circlePath(pupil, 0.17), argb(0xFF111111));
        fill(canvas, circlePath(pupil + QPointF(-0.055, -0.06), 0.04), argb(0xD9FFFFFF));
    }
}

void paintLove(QPainter& canvas, double time) {
    // The size pulses by a tenth around 0.36, between 0.324 and 0.396.
    const double s = 0.36 * (1 + 0.1 * std::sin(6.5 * time));
    for (double x : {-0.5, 0.5}) {
        canvas.save();
        // Translating before scaling keeps the offset in face units, so the heart beats in place
        // on the eye. In the other order, 0.5 would shrink to about 0.18 and move with the pulse.
        canvas.translate(x, 0.03);
        canvas.scale(s, s);
        QPainterPath heart = newPath();
        heart.moveTo(0, 0.95);
        heart.cubicTo(-1.75, -0.15, -0.8, -1.35, 0, -0.5);
        heart.cubicTo(0.8, -1.35, 1.75, -0.15, 0, 0.95);
        heart.closeSubpath();
        fill(canvas, heart, linear({0, -1}, {0, 1}, {argb(0xFFFF4D6D), argb(0xFFD81B43)}));
        fill(canvas, ovalPath(QRectF(-0.59, -0.53, 0.34, 0.22)), argb(0x66FFFFFF));
        canvas.restore();
    }
}

void paintCat(QPainter& canvas, const Local& local, double time) {
    const QPointF t = local.top;
    const double h = local.halfWidth;
    const QPointF n = local.nose;
    const QColor orange = argb(0xFFE8963A);
    // Scales a triangle by k about a given point; a k of 1 leaves the corners where they are,
    // whatever the point.
    const auto triangle = [](QPointF a, QPointF b, QPointF c, QPointF about, double k) {
        QPainterPath path = newPath();
        path.moveTo(about + k * (a - about));
        path.lineTo(about + k * (b - about));
        path.lineTo(about + k * (c - about));
        path.closeSubpath();
        return path;
    };
    for (double side : {-1.0, 1.0}) {
        const QPointF outer(t.x() + 0.95 * side * h, t.y() + 0.55);
        const QPointF inner(t.x() + 0.22 * side * h, t.y() + 0.06);
        const QPointF tip(t.x() + 0.9 * side * h, t.y() - 0.52);
        const QPointF g = (outer + tip + inner) / 3;
        const QPainterPath ear = triangle(outer, tip, inner, g, 1);
        fill(canvas, ear, orange);
        // Stroking in the fill colour with round joins softens the corners and grows the ear by
        // 0.035 all round; the nose uses the same method.
        strokePath(canvas, ear, stroke(orange, 0.07, Qt::FlatCap, Qt::RoundJoin));
        // The centre moves 35 per cent of the way from the centroid to the middle of the ear's
        // base, so the pink part sits low. That point is inside the triangle, so a copy shrunk to
        // 0.56 about it cannot leave the ear.
        const QPointF innerCentre = g + 0.35 * ((outer + inner) / 2 - g);
        fill(canvas, triangle(outer, tip, inner, innerCentre, 0.56), argb(0xFFF9B9C6));
    }
    QPainterPath nose = newPath();
    nose.moveTo(n.x() - 0.13, n.y() - 0.16);
    nose.lineTo(n.x() + 0.13, n.y() - 0.16);
    nose.lineTo(n.x(), n.y() - 0.02);
    nose.closeSubpath();
    const QColor pink = argb(0xFFEF6C8B);
    fill(canvas, nose, pink);
    strokePath(canvas, nose, stroke(pink, 0.06, Qt::FlatCap, Qt::RoundJoin));
    for (double side : {-1.0, 1.0}) {
        for (double k : {-1.0, 0.0, 1.0}) {
            const QPointF start(n.x() + 0.36 * side, n.y() + 0.03 + 0.05 * k);
            // The outer whiskers spread as the mouth opens: their tips move 0.17 from the root's
            // height at mouthOpen 0 and 0.31 at 1. The middle one, with k at 0, only sways by up
            // to 0.02.
            const QPointF end(start.x() + 0.8 * side,
                              start.y() + k * (0.17 + 0.14 * local.mouthOpen) + 0.02 * std::sin(1.7 * k + 3.1 * time + side));
            QPainterPath whisker = newPath();
            whisker.moveTo(start);
            whisker.quadTo((start.x() + end.x()) / 2, (start.y() + end.y()) / 2 - 0.04, end.x(), end.y());
            // The wider dark stroke goes under the white one and leaves a rim of 0.008 on each
            // side, which keeps the whisker visible on light skin.
            strokePath(canvas, whisker, stroke(argb(0x8C000000), 0.036, Qt::RoundCap));
            strokePath(canvas, whisker, stroke(argb(0xFFFFFFFF), 0.02, Qt::RoundCap));
        }
    }
}

}  // namespace velto::face_painting
