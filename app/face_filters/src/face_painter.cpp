/*
 * Draws a look, or a cartoon face, in a coordinate frame tied to the face. Local::of converts the
 * landmarks once, the painter's transform is set to the face's frame, and the drawing routines
 * then work in face units, so position, turn and size come from the transform. The path, colour
 * and gradient routines in face_painting are the shared building blocks for that drawing. Both
 * public functions save the painter first and restore it at the end, so the caller's state comes
 * back unchanged.
 */
#include "face_filters/src/face_painter.h"

#include "face_filters/src/blur_mask.h"
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto {

namespace face_painting {

Local Local::of(const FaceShape& shape) {
    // The distance between the eyes is the divisor for the lengths below. The floor of 1 prevents
    // division by zero when both eyes fall on one point. With eyes 80 apart, a mouth 60 wide
    // becomes 0.75 and a face 200 wide gets a halfWidth of 1.25.
    const double d = std::max(std::hypot(shape.eyeB.x() - shape.eyeA.x(), shape.eyeB.y() - shape.eyeA.y()), 1.0);
    const auto all = [&](const QList<QPointF>& points) {
        QList<QPointF> mapped;
        mapped.reserve(points.size());
        for (QPointF p : points) mapped.append(shape.local(p));
        return mapped;
    };
    Local local;
    local.nose = shape.local(shape.nose);
    local.mouth = shape.local(shape.mouth);
    local.chin = shape.local(shape.chin);
    local.top = shape.local(shape.top);
    local.cheekA = shape.local(shape.cheekA);
    local.cheekB = shape.local(shape.cheekB);
    local.mouthWidth = shape.mouthWidth / d;
    local.mouthOpen = shape.mouthOpen;
    local.halfWidth = shape.width / d / 2;
    local.oval = all(shape.oval);
    local.lips = all(shape.lips);
    local.lipsInner = all(shape.lipsInner);
    local.eyeAOutline = all(shape.eyeAOutline);
    local.eyeBOutline = all(shape.eyeBOutline);
    return local;
}

double Local::lipTop() const {
    // Starting from the mouth point gives a usable answer when there are no lip points. Y grows
    // downwards, so the smallest value is the highest edge.
    double top = mouth.y();
    for (QPointF p : lips) top = std::min(top, p.y());
    return top;
}

QPainterPath newPath() {
    QPainterPath path;
    // Qt's default is the even-odd rule, which would leave holes where parts of one path overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Makes a smooth closed outline that uses the points as curve controls and passes through the
// midpoints between neighbours, so it runs slightly inside a convex set of points. Fewer than
// three points give an empty path.
QPainterPath closedPath(const QList<QPointF>& points) {
    QPainterPath path = newPath();
    const qsizetype n = points.size();
    if (n < 3) return path;
    path.moveTo((points[0] + points[1]) / 2);
    // Running to n inclusive closes the curve. With four points, the last step has i = 4, bends
    // around points[0] and ends midway between points[0] and points[1], where the path began.
    for (qsizetype i = 1; i <= n; ++i) {
        const QPointF p = points[i % n];
        path.quadTo(p, (p + points[(i + 1) % n]) / 2);
    }
    path.closeSubpath();
    return path;
}

// Smooths an open line that touches its first and last points exactly and only bends towards those
// between. Four points give a curve around the second, a curve around the third and a straight end
// piece; two points give a plain line. With move false the line joins the path's current position,
// so several runs can form one outline.
void through(QPainterPath& path, const QList<QPointF>& points, bool move) {
    const qsizetype n = points.size();
    if (n == 0) return;
    if (move) {
        path.moveTo(points[0]);
    } else {
        path.lineTo(points[0]);
    }
    for (qsizetype i = 1; i <= n - 2; ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    path.lineTo(points[n - 1]);
}

QPointF centre(const QList<QPointF>& points) {
    // Avoids dividing by zero; an empty list gives the origin.
    if (points.isEmpty()) return {};
    QPointF sum;
    for (QPointF p : points) sum += p;
    return sum / double(points.size());
}

QPainterPath star(QPointF centre, int count, double outer, double inner) {
    QPainterPath path = newPath();
    path.moveTo(centre.x(), centre.y() - outer);
    // The path already starts at the top outer tip, leaving 2 * count - 1 corners. For count 5
    // that is nine, 36 degrees apart, with odd ones on the inner radius and even ones on the
    // outer.
    for (int i = 1; i <= 2 * count - 1; ++i) {
        const double r = i % 2 == 1 ? inner : outer;
        const double a = i * std::numbers::pi / count;
        path.lineTo(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
    }
    path.closeSubpath();
    return path;
}

QColor argb(quint32 value) { return QColor::fromRgba(value); }

QColor atAlpha(QColor colour, double alpha) {
    // Replaces the colour's own alpha instead of scaling it.
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QPen stroke(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(4);
    return pen;
}

namespace {

template <typename Gradient>
void addStops(Gradient& gradient, const QList<QColor>& colours, const QList<double>& stops) {
    const qsizetype n = colours.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Colours without a stop of their own are spread evenly: three colours and no stops land
        // at 0, 0.5 and 1. The single-colour case is split off because it would divide zero by
        // zero.
        const double at = i < stops.size() ? stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        gradient.setColorAt(at, colours[i]);
    }
}

}  // namespace

QLinearGradient linear(QPointF from, QPointF to, const QList<QColor>& colours, const QList<double>& stops) {
    QLinearGradient gradient(from, to);
    addStops(gradient, colours, stops);
    return gradient;
}

QRadialGradient radial(QPointF centre, double radius, const QList<QColor>& colours, const QList<double>& stops) {
    QRadialGradient gradient(centre, radius);
    addStops(gradient, colours, stops);
    return gradient;
}

void fill(QPainter& canvas, const QPainterPath& path, const QBrush& brush, double blur, QPainter::CompositionMode mode) {
    fillBlurred(canvas, path, brush, blur, mode);
}

void strokePath(QPainter& canvas, const QPainterPath& path, const QPen& pen) {
    canvas.save();
    canvas.setPen(pen);
    // Without this, a brush left on the painter would also fill the path, even an open one.
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
    canvas.restore();
}

QPainterPath ovalPath(const QRectF& rect) {
    QPainterPath path = newPath();
    path.addEllipse(rect);
    return path;
}

QPainterPath circlePath(QPointF centre, double radius) { return ovalPath(QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius))); }

}  // namespace face_painting

using namespace face_painting;

// Layering follows the sequence of checks below, not the order in which the filters were put on. A
// new filter needs a line here, at its proper depth, or it is never drawn. Only the make-up
// routines receive the strength.
void paintFaceLook(QPainter& canvas, const FaceShape& shape, const FaceLook& look, double time) {
    if (look.isNone()) return;
    const Local local = Local::of(shape);
    const double s = look.strength();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // Passing true combines the face's frame with the transform already set, so a caller's zoom or
    // offset still applies.
    canvas.setTransform(shape.transform(), true);
    // Bottom layer first: make-up, facial hair, the fun items, then head-wear on top.
    if (look.has(FaceFilter::blush)) paintBlush(canvas, local, s);
    if (look.has(FaceFilter::freckles)) paintFreckles(canvas, local, s);
    if (look.has(FaceFilter::eyeshadow)) paintEyeshadow(canvas, local, s);
    if (look.has(FaceFilter::eyeliner)) paintEyeliner(canvas, local, s);
    if (look.has(FaceFilter::eyelashes)) paintEyelashes(canvas, local, s);
    if (look.has(FaceFilter::lipstick)) paintLipstick(canvas, local, look.lip(), s);
    if (look.has(FaceFilter::stubble)) paintStubble(canvas, local);
    if (look.has(FaceFilter::beard)) paintBeard(canvas, local);
    if (look.has(FaceFilter::moustache)) paintMoustache(canvas, local);
    if (look.has(FaceFilter::glasses)) paintGlasses(canvas, local);
    if (look.has(FaceFilter::googly)) paintGoogly(canvas, shape.localDirection(), time);
    if (look.has(FaceFilter::love)) paintLove(canvas, time);
    if (look.has(FaceFilter::cat)) paintCat(canvas, local, time);
    if (look.has(FaceFilter::partyHat)) paintPartyHat(canvas, local);
    if (look.has(FaceFilter::crown)) paintCrown(canvas, local);
    if (look.has(FaceFilter::tiara)) paintTiara(canvas, local);
    if (look.has(FaceFilter::cowboyHat)) paintCowboyHat(canvas, local);
    if (look.has(FaceFilter::truckerCap)) paintTruckerCap(canvas, local);
    if (look.has(FaceFilter::backwardsCap)) paintBackwardsCap(canvas, local);
    if (look.has(FaceFilter::toque)) paintToque(canvas, local);
    canvas.restore();
}

void paintSampleFace(QPainter& canvas, const FaceShape& shape) {
    const Local local = Local::of(shape);
    const double h = local.halfWidth;
    const double t = local.top.y();
    const QColor hair = argb(0xFF5B3A29);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setTransform(shape.transform(), true);

    // The back hair goes down first and is wider than the face by a twentieth, so a rim stays
    // visible at the sides once the skin covers the middle.
    fill(canvas, ovalPath(QRectF(QPointF(-1.05 * h, t - 0.72), QPointF(1.05 * h, t + 1.5))), hair);
    const QRectF face(QPointF(-h, t), QPointF(h, local.chin.y()));
    fill(canvas, ovalPath(face), argb(0xFFF1C7A3));
    canvas.save();
    // Clips the fringe to the face, grown by 0.04 so that it also covers the soft edge of the
    // skin. At the middle the hairline reaches 0.3 below the top.
    canvas.setClipPath(ovalPath(face.adjusted(-0.04, -0.04, 0.04, 0.04)), Qt::IntersectClip);
    fill(canvas, ovalPath(QRectF(QPointF(-h - 0.3, t - 0.6), QPointF(h + 0.3, t + 0.3))), hair);
    canvas.restore();

    for (const QList<QPointF>* outline : {&local.eyeAOutline, &local.eyeBOutline}) {
        if (outline->size() < 3) continue;
        const QPointF c = centre(*outline);
        // Mirrors the brow about the middle of the face. For an eye at x = 0.5 it runs from 0.25
        // out to 0.79, and for one at -0.5 from -0.25 to -0.79.
        const double side = c.x() >= 0 ? 1 : -1;
        const QPainterPath eye = closedPath(*outline);
        fill(canvas, eye, argb(0xFFFFFFFF));
        canvas.save();
        canvas.setClipPath(eye, Qt::IntersectClip);
        fill(canvas, circlePath(c, 0.085), argb(0xFF6B4A32));
        fill(canvas, circlePath(c, 0.04), argb(0xFF1E1714));
        fill(canvas, circlePath(c + QPointF(-0.028, -0.03), 0.016), argb(0xFFFFFFFF));
        canvas.restore();
        // Stroked after the restore, because the eye's clip would cut away the outer half of the
        // line.
        strokePath(canvas, eye, stroke(argb(0x80704A36), 0.012));
        // Thick end towards the nose, tapering outwards.
        QPainterPath brow = newPath();
        brow.moveTo(c.x() - 0.25 * side, c.y() - 0.17);
        brow.lineTo(c.x() - 0.25 * side, c.y() - 0.225);
        brow.quadTo(c.x() + 0.07 * side, c.y() - 0.32, c.x() + 0.29 * side, c.y() - 0.19);
        brow.quadTo(c.x() + 0.07 * side, c.y() - 0.25, c.x() - 0.25 * side, c.y() - 0.17);
        brow.closeSubpath();
        fill(canvas, brow, hair);
    }

    const QPointF n = local.nose;
    QPainterPath nose = newPath();
    nose.moveTo(n.x() - 0.12, n.y() - 0.04);
    // The control point lies at +0.08, but the curve gets only halfway to it and bottoms out at
    // 0.02 below the nose point.
    nose.quadTo(n.x(), n.y() + 0.08, n.x() + 0.12, n.y() - 0.04);
    strokePath(canvas, nose, stroke(argb(0xFFC98F6B), 0.05, Qt::RoundCap));
    fill(canvas, closedPath(local.lips), argb(0xFFC0675F));
    canvas.restore();
}

}  // namespace velto
