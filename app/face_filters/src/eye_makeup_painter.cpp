// Eyeshadow, eyeliner and eyelashes, along each eye's outline; side is −1 for eye A and +1 for
// eye B, so side·x grows from the nose outwards.
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::face_painting {

namespace {

// The upper (or lower) half of an eye outline, from the inner corner to the outer corner.
QList<QPointF> lid(const QList<QPointF>& outline, double side, bool lower = false) {
    // The tolerance of 0.005 lets points level with the centre, such as the corners, belong to
    // both halves.
    const double cy = centre(outline).y();
    QList<QPointF> kept;
    for (QPointF p : outline) {
        if (lower ? p.y() >= cy - 0.005 : p.y() <= cy + 0.005) kept.append(p);
    }
    // Multiplying by side makes one comparison serve both eyes: for eye A, x = −0.3 sorts as 0.3
    // and comes before −0.7, which sorts as 0.7.
    std::stable_sort(kept.begin(), kept.end(), [&](QPointF a, QPointF b) { return side * a.x() < side * b.x(); });
    return kept;
}

// Interpolates by point index, not by distance, so t follows the spacing of the outline's points.
// At least two points are needed. With nine points, t = 0.3 gives c = 2.4, which is 40 per cent of
// the way from point 2 to point 3; at t = 1 the index is held at 7 and the fraction becomes 1,
// giving the last point.
QPointF along(const QList<QPointF>& points, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const qsizetype n = points.size();
    const double c = t * double(n - 1);
    const qsizetype i = std::min(qsizetype(std::floor(c)), n - 2);
    return points[i] + (points[i + 1] - points[i]) * (c - double(i));
}

// One hair that tapers to its tip and curls outwards more than its base direction.
void lash(QPainterPath& path, QPointF base, double angle, double length, bool down = false, double root = 0.0055) {
    // The angle is measured from the vertical, and y grows downwards, so −1 sends the hair up.
    const double d = down ? 1 : -1;
    const QPointF tip = base + QPointF(std::sin(angle), d * std::cos(angle)) * length;
    const double b = 1.6 * angle;
    const QPointF mid = base + QPointF(std::sin(b), d * std::cos(b)) * (0.55 * length);
    // A vector perpendicular to the curl direction; root is half the hair's width at the base, and
    // the control points use 0.6 of it to narrow towards the tip.
    const QPointF n = QPointF(-d * std::cos(b), std::sin(b)) * root;
    path.moveTo(base - n);
    path.quadTo(mid - 0.6 * n, tip);
    path.quadTo(mid + 0.6 * n, base + n);
    path.closeSubpath();
}

// A return inside draw skips only the current eye, which the callers use when an outline has too
// few points.
template <typename Draw>
void eachEye(const Local& local, Draw draw) {
    draw(local.eyeAOutline, -1.0);
    draw(local.eyeBOutline, 1.0);
}

}  // namespace

void paintEyelashes(QPainter& canvas, const Local& local, double s) {
    const QColor ink = argb(0xFF14100F);
    eachEye(local, [&](const QList<QPointF>& outline, double side) {
        const QList<QPointF> upper = lid(outline, side);
        if (upper.size() < 3) return;
        QPainterPath lashes = newPath();
        for (int j = 0; j <= 14; ++j) {
            const double t = 0.1 + 0.9 * j / 14.0;
            // The sine peaks at t = 0.6, so the longest lashes stand just outside the middle of
            // the lid. Every second one is then shortened to break up the even row.
            double length = (0.45 + 0.55 * std::sin((0.05 + 0.75 * t) * std::numbers::pi)) * (0.075 + 0.05 * s);
            if (j % 2 == 1) length *= 0.84;
            // The lean runs from slightly towards the nose, −0.068 at t = 0.1, to 0.58 radians
            // outwards at the outer corner; side mirrors it.
            lash(lashes, along(upper, t), side * (0.72 * t - 0.14), length);
        }
        // All the hairs share one path and one fill, so crossing hairs do not build up darker ink.
        fill(canvas, lashes, atAlpha(ink, 0.92));

        QList<QPointF> line;
        for (int j = 0; j <= 8; ++j) line.append(along(upper, 0.1 + 0.9 * j / 8.0));
        QPainterPath lashLine = newPath();
        through(lashLine, line);
        strokePath(canvas, lashLine, stroke(atAlpha(ink, 0.6), 0.009, Qt::RoundCap));

        const QList<QPointF> lowerLid = lid(outline, side, true);
        // The upper lashes are already painted here, so an eye with too few lower points keeps
        // them.
        if (lowerLid.size() < 3) return;
        QPainterPath lower = newPath();
        for (int j = 0; j <= 6; ++j) {
            // The lower lashes run from t = 0.32 to 0.95, leaving the inner third of the lid bare.
            const double t = 0.32 + 0.63 * j / 6.0;
            double length = 0.022 + 0.018 * s;
            if (j % 2 == 1) length *= 0.8;
            lash(lower, along(lowerLid, t), side * (0.5 * t + 0.1), length, true, 0.004);
        }
        fill(canvas, lower, atAlpha(ink, 0.55));
    });
}

void paintEyeliner(QPainter& canvas, const Local& local, double s) {
    const QColor ink = atAlpha(argb(0xFF1A1416), 0.78 + 0.17 * s);
    eachEye(local, [&](const QList<QPointF>& outline, double side) {
        const QList<QPointF> upper = lid(outline, side);
        const qsizetype n = upper.size();
        // This also keeps the division by n − 1 below away from zero.
        if (n < 3) return;
        // 12 per cent of the full thickness at the inner corner, full at the outer one.
        QList<QPointF> edge;
        for (qsizetype j = 0; j < n; ++j) {
            const double raise = (0.12 + 0.88 * std::pow(double(j) / double(n - 1), 0.8)) * (0.014 + 0.016 * s);
            edge.append(upper[j] - QPointF(0, raise));
        }
        const QPointF outer = upper.last();
        // With s at 1 the wing ends 0.085 outwards from the corner and 0.058 above it.
        const QPointF wing(outer.x() + side * (0.045 + 0.04 * s), outer.y() - (0.028 + 0.03 * s));
        // The contour follows the lid outwards to the wing and must return inwards along the
        // raised edge; without the reversal it would jump back and cross itself.
        std::reverse(edge.begin(), edge.end());
        QPainterPath liner = newPath();
        through(liner, upper);
        liner.lineTo(wing);
        through(liner, edge, false);
        liner.closeSubpath();
        fill(canvas, liner, ink, 0.004);
    });
}

void paintEyeshadow(QPainter& canvas, const Local& local, double s) {
    const QColor mauve = argb(0xFF9A6670);
    const QColor accent = argb(0xFF5C3A44);
    eachEye(local, [&](const QList<QPointF>& outline, double side) {
        const QList<QPointF> upper = lid(outline, side);
        const qsizetype n = upper.size();
        if (n < 3) return;
        QList<QPointF> boundary;
        for (qsizetype j = 0; j < n; ++j) {
            const double c = double(j) / double(n - 1);
            // The shadow rises 0.04 at both corners and 0.14 in the middle, and drifts outwards by
            // up to 0.06 at the outer corner.
            boundary.append(upper[j] + QPointF(0.06 * side * c, -(0.04 + 0.1 * std::sin(c * std::numbers::pi))));
        }
        std::reverse(boundary.begin(), boundary.end());
        QPainterPath shadow = newPath();
        through(shadow, upper);
        through(shadow, boundary, false);
        shadow.closeSubpath();

        double top = upper.first().y();
        for (QPointF p : upper) top = std::min(top, p.y());
        const double low = std::max(upper.first().y(), upper.last().y());
        const double cx = centre(upper).x();

        canvas.save();
        // Keeps the colour from running down past the lower of the two lid corners.
        canvas.setClipRect(QRectF(QPointF(-9, -9), QPointF(9, low + 0.012)), Qt::IntersectClip);
        // The eye itself stays clean.
        QPainterPath outside;
        // With the odd-even rule a point within both the rectangle and the eye counts twice and so
        // falls outside the clip. Both clips intersect, and the restore below removes them.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(QPointF(-9, -9), QPointF(9, 9)));
        outside.addPath(closedPath(outline));
        canvas.setClipPath(outside, Qt::IntersectClip);
        const double a = 0.34 + 0.4 * s;
        // Opacity falls from a just under the lid's highest point to nothing 0.17 above it. With s
        // at 1 it starts at 0.74 and is down to 0.37 about 0.085 above that point.
        fill(canvas, shadow,
             linear({cx, top + 0.02}, {cx, top - 0.17}, {atAlpha(mauve, a), atAlpha(mauve, a / 2), atAlpha(mauve, 0)}, {0, 0.55, 1}), 0.03,
             QPainter::CompositionMode_Multiply);
        const QPointF outer = upper.last();
        const QPointF k(outer.x() + 0.01 * side, outer.y() - 0.04);
        // The gradient reaches zero at the circle's own radius, so the accent has no hard edge and
        // needs no blur.
        fill(canvas, circlePath(k, 0.14), radial(k, 0.14, {atAlpha(accent, 0.2 + 0.32 * s), atAlpha(accent, 0)}), 0,
             QPainter::CompositionMode_Multiply);
        canvas.restore();
    });
}

}  // namespace velto::face_painting
