/*
 * Fills in a whole face from two eye points and an anchor, and converts between picture
 * coordinates and face units. `fromKeys` first orders the eyes, then builds a `Frame` from them,
 * then settles the single points, and last makes any outline that is absent from those settled
 * points, so its steps can't be reordered freely. `sample` goes through the same path with made-up
 * eyes. The conversions work out midpoint and unit again from `eyeA` and `eyeB` and combine them
 * with the stored axes, so these four fields have to change together.
 */
#include "face_filters/src/face_shape.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto {

namespace {

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }
double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// The frame a shape takes its axes and its defaults from.
struct Frame {
    QPointF origin;
    double unit = 1;
    QPointF across;
    QPointF down;

    Frame(QPointF eyeA, QPointF eyeB, QPointF anchor) {
        origin = (eyeA + eyeB) / 2;
        // The floor of 1 keeps the division below from dividing by zero when both eyes fall on one
        // point.
        unit = std::max(length(eyeB - eyeA), 1.0);
        across = (eyeB - eyeA) / unit;
        // Coincident eyes give no direction, so the picture's horizontal stands in.
        if (across.isNull()) across = {1, 0};
        // A quarter turn of `across`: (1, 0) gives (0, 1), which is down the picture since y grows
        // downwards. An anchor on the other side of the eye line flips it.
        down = {-across.y(), across.x()};
        if (dot(down, anchor - origin) < 0) down = -down;
    }

    // With eyes at (100, 100) and (200, 100) and the anchor below them, `at(0, 1.08)` is (150,
    // 208).
    QPointF at(double x, double y) const { return origin + across * (x * unit) + down * (y * unit); }
};

// `a` and `b` are half-axis vectors, so the ellipse tilts with them. The first point is `centre +
// a` and isn't repeated at the end.
QList<QPointF> ellipse(int count, QPointF centre, QPointF a, QPointF b) {
    QList<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double theta = 2 * std::numbers::pi * i / count;
        points.append(centre + a * std::cos(theta) + b * std::sin(theta));
    }
    return points;
}

// The outer outline of the lips: an upper edge with its dip in the middle, then a fuller lower edge.
QList<QPointF> lipOutline(QPointF mouth, double w, QPointF across, QPointF down) {
    const auto at = [&](double x, double y) { return mouth + across * (x * w) + down * (y * w); };
    QList<QPointF> points;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 5.0 - 1;
        // The exponential makes the dip: the middle rises 0.16 - 0.035 = 0.125 mouth widths, while
        // its neighbours at t = ±0.2 rise about 0.148.
        points.append(at(t / 2, -0.16 * std::pow(1 - t * t, 0.8) + 0.035 * std::exp(-40 * t * t)));
    }
    // Runs back from eye B's side and skips both corners, which the upper edge already holds, for
    // 20 points in one loop.
    for (int i = 9; i >= 1; --i) {
        const double t = i / 5.0 - 1;
        points.append(at(t / 2, 0.2 * std::pow(1 - t * t, 0.9)));
    }
    return points;
}

// Same loop order as `lipOutline`, in 12 points. Even at `open` 0 a slit of 0.02 mouth widths
// remains, so the outline keeps some area; at 1 the lower edge drops 0.26 in the middle.
QList<QPointF> mouthOpening(QPointF mouth, double w, double open, QPointF across, QPointF down) {
    const auto at = [&](double x, double y) { return mouth + across * (x * w) + down * (y * w); };
    QList<QPointF> points;
    for (int i = 0; i <= 6; ++i) {
        const double t = i / 3.0 - 1;
        points.append(at(0.42 * t, -0.01 * (1 - t * t)));
    }
    for (int i = 5; i >= 1; --i) {
        const double t = i / 3.0 - 1;
        points.append(at(0.42 * t, (0.25 * open + 0.01) * (1 - t * t)));
    }
    return points;
}

// An absent list and one with too few points both come back empty, so callers need a single test
// before making their own outline.
QList<QPointF> given(const std::optional<QList<QPointF>>& points, qsizetype fewest) {
    if (points && points->size() >= fewest) return *points;
    return {};
}

}  // namespace

FaceShape FaceShape::fromKeys(QPointF anchor, QPointF eyeA, QPointF eyeB, const FaceLandmarks& keys) {
    std::optional<QList<QPointF>> outlineA = keys.eyeAOutline;
    std::optional<QList<QPointF>> outlineB = keys.eyeBOutline;
    // The outlines must swap along with their eyes, or each would be drawn round the other one.
    if (eyeA.x() > eyeB.x()) {
        std::swap(eyeA, eyeB);
        std::swap(outlineA, outlineB);
    }
    const Frame frame(eyeA, eyeB, anchor);
    const double u = frame.unit;

    FaceShape shape;
    shape.eyeA = eyeA;
    shape.eyeB = eyeB;
    shape.nose = keys.nose.value_or(frame.at(0, 0.62));
    shape.mouth = keys.mouth.value_or(frame.at(0, 1.08));
    shape.mouthWidth = keys.mouthWidth.value_or(0.82 * u);
    shape.chin = keys.chin.value_or(frame.at(0, 1.88));
    shape.top = keys.top.value_or(frame.at(0, -1.15));
    shape.width = keys.width.value_or(2.15 * u);
    shape.cheekA = keys.cheekA.value_or(frame.at(-0.72, 0.62));
    shape.cheekB = keys.cheekB.value_or(frame.at(0.72, 0.62));
    // Compared along the eye line rather than by x, so it also holds for a tilted head. Defaults
    // already lie on their own sides.
    if (keys.cheekA && keys.cheekB && dot(shape.cheekA - shape.cheekB, frame.across) > 0) {
        std::swap(shape.cheekA, shape.cheekB);
    }
    const double open = keys.mouthOpen.value_or(0);
    shape.mouthOpen = std::clamp(open, 0.0, 1.0);

    shape.oval = given(keys.oval, 8);
    if (shape.oval.isEmpty()) {
        // Uses the settled top, chin and width. With all defaults the centre lies 0.365 units
        // below the eye line and the half-height is 1.515.
        shape.oval = ellipse(36, (shape.top + shape.chin) / 2, frame.across * (shape.width / 2),
                             frame.down * (length(shape.chin - shape.top) / 2));
    }
    shape.lips = given(keys.lips, 6);
    if (shape.lips.isEmpty()) shape.lips = lipOutline(shape.mouth, shape.mouthWidth, frame.across, frame.down);
    shape.lipsInner = given(keys.lipsInner, 4);
    if (shape.lipsInner.isEmpty()) {
        shape.lipsInner = mouthOpening(shape.mouth, shape.mouthWidth, open, frame.across, frame.down);
    }
    // Reads the local copies, not `keys`, because they may have been swapped above.
    shape.eyeAOutline = given(outlineA, 6);
    if (shape.eyeAOutline.isEmpty()) shape.eyeAOutline = ellipse(16, eyeA, frame.across * (0.2 * u), frame.down * (0.085 * u));
    shape.eyeBOutline = given(outlineB, 6);
    if (shape.eyeBOutline.isEmpty()) shape.eyeBOutline = ellipse(16, eyeB, frame.across * (0.2 * u), frame.down * (0.085 * u));
    shape.across = frame.across;
    shape.down = frame.down;
    return shape;
}

FaceShape FaceShape::sample(const QRectF& rect, double eyeLine, double scale) {
    // For a 400 by 600 rectangle and the default arguments the eye distance is 84 and the eyes lie
    // 336 below the top edge, 42 to either side of the centre.
    const double s = std::min(rect.width(), rect.height()) * scale;
    const QPointF c(rect.center().x(), rect.top() + rect.height() * eyeLine);
    return fromKeys(c + QPointF(0, s), c - QPointF(s / 2, 0), c + QPointF(s / 2, 0));
}

std::array<double, 16> FaceShape::matrix() const {
    const double s = std::max(length(eyeB - eyeA), 1.0);
    const QPointF m = (eyeA + eyeB) / 2;
    // The first two columns are the face axes scaled to the eye distance, the last one moves the
    // origin to the eye midpoint.
    return {across.x() * s, across.y() * s, 0, 0, down.x() * s, down.y() * s, 0, 0, 0, 0, 1, 0, m.x(), m.y(), 0, 1};
}

QTransform FaceShape::transform() const {
    const std::array<double, 16> m = matrix();
    // Picks the two axes and the translation out of the column-major array, so both forms map
    // points alike.
    return QTransform(m[0], m[1], m[4], m[5], m[12], m[13]);
}

QPointF FaceShape::local(QPointF point) const {
    const QPointF m = (eyeA + eyeB) / 2;
    const double d = std::max(length(eyeB - eyeA), 1.0);
    // Projecting on the axes undoes `matrix` without an inversion, because they are perpendicular
    // and of unit length.
    return {dot(point - m, across) / d, dot(point - m, down) / d};
}

}  // namespace velto
