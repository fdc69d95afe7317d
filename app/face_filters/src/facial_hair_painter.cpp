// Stubble, beard and moustache; the beard's lower edge is the face outline itself.
#include "face_filters/src/blur_mask.h"
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace velto::face_painting {

namespace {

// Three lists of points in the unit square, the same on every face for the life of the process.
const std::array<std::vector<QPointF>, 3>& stubbleSpots() {
    static const std::array<std::vector<QPointF>, 3> spots = [] {
        // The fixed seed keeps the dots in place from one paint to the next; a fresh seed would
        // make them jump about.
        std::mt19937 generator(5);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::array<std::vector<QPointF>, 3> made;
        const std::array<int, 3> counts{520, 380, 200};
        for (std::size_t list = 0; list < made.size(); ++list) {
            made[list].reserve(std::size_t(counts[list]));
            for (int i = 0; i < counts[list]; ++i) {
                // Two named draws fix which number becomes x. As arguments of one call their order
                // would be up to the compiler.
                const double u = uniform(generator);
                const double v = uniform(generator);
                made[list].emplace_back(u, v);
            }
        }
        return made;
    }();
    return spots;
}

// The area facial hair covers, with the mouth left out; none when the outline gives too little jaw.
std::optional<QPainterPath> beardArea(const Local& local, double cheek = 0.12, double from = 0.38, double grow = 1.05) {
    const double cx = centre(local.oval).x();
    QList<QPointF> jaw;
    for (QPointF p : local.oval) {
        if (p.y() > from) jaw.append(p);
    }
    // Angle from straight down, seen from a point 0.3 above the cut. Points kept have y above
    // `from`, so the second argument stays positive and the angle can't wrap round.
    const auto angle = [&](QPointF p) { return std::atan2(p.x() - cx, p.y() - from + 0.3); };
    // Orders the jaw from eye A's side through the chin to eye B's side, wherever the oval starts
    // and whichever way it runs.
    std::stable_sort(jaw.begin(), jaw.end(), [&](QPointF a, QPointF b) { return angle(a) < angle(b); });
    // This also guards `first` and `last` below against an empty list.
    if (jaw.size() < 5) return std::nullopt;
    const QPointF m = local.mouth;
    // Scales about the mouth's height, after the selection and sorting. With the mouth at 1.08 and
    // the chin at 1.88, a `grow` of 1.05 takes the chin to 1.92; values below 1 keep the hair
    // inside the face.
    for (QPointF& p : jaw) p = QPointF(cx + grow * (p.x() - cx), m.y() + grow * (p.y() - m.y()));
    const QPointF first = jaw.first();
    const QPointF last = jaw.last();
    const double w = local.mouthWidth;
    const QPointF n = local.nose;
    // Heights and sides of the moustache part: `d` lies a little above the mouth, `e` and `e2` lie
    // 0.14 beyond its corners, and `k` runs just under the nose.
    const double d = m.y() - 0.16;
    const double e = m.x() + w / 2 + 0.14;
    const double e2 = m.x() - w / 2 - 0.14;
    const double k = n.y() + 0.07;
    const double f = k + 0.02;

    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    through(area, jaw);
    // From eye B's end of the jaw the edge goes to beside the mouth, over the upper lip and back
    // to eye A's end. A positive `cheek` pulls the cheek line down towards the chin, a negative
    // one lifts it.
    area.quadTo(last.x() - 0.1, d + cheek, e, d);
    area.quadTo(e - 0.02, f, n.x() + 0.24, k);
    area.quadTo(n.x(), k - 0.03, n.x() - 0.24, k);
    area.quadTo(e2 + 0.02, f, e2, d);
    area.quadTo(first.x() + 0.1, d + cheek, first.x(), first.y());
    area.closeSubpath();
    if (local.lips.size() >= 3) {
        QList<QPointF> hole;
        // The lips, enlarged by 1.1 across and 1.22 down, become a hole through the odd-even rule,
        // which leaves a bare margin round the mouth.
        for (QPointF p : local.lips) hole.append(QPointF(m.x() + 1.1 * (p.x() - m.x()), m.y() + 1.22 * (p.y() - m.y())));
        area.addPath(closedPath(hole));
    }
    return area;
}

}  // namespace

void paintBeard(QPainter& canvas, const Local& local) {
    const std::optional<QPainterPath> area = beardArea(local);
    if (!area) return;
    fill(canvas, *area, linear({0, local.nose.y()}, {0, local.chin.y()}, {argb(0xE03A281E), argb(0xF524170F)}), 0.016);
}

void paintMoustache(QPainter& canvas, const Local& local) {
    const double gap = std::max(local.lipTop() - local.nose.y(), 0.12);
    const double cx = (local.nose.x() + local.mouth.x()) / 2;
    // Places the moustache 62% of the way from nose to lip. The floors keep it visible on a tight
    // face: a gap of 0.12 would give a thickness of 0.074, so 0.11 is used.
    const double y0 = local.nose.y() + 0.62 * gap;
    const double t = std::max(0.62 * gap, 0.11);
    const double b = std::max(0.8 * local.mouthWidth, 0.5);
    QPainterPath wings = newPath();
    for (double side : {-1.0, 1.0}) {
        // The signed reach mirrors one set of control points into both wings, which meet on the
        // line x = `cx`.
        const double v = side * b;
        wings.moveTo(cx, y0 - 0.5 * t);
        wings.cubicTo(cx + 0.3 * v, y0 - 1.05 * t, cx + 0.72 * v, y0 - 0.1 * t, cx + v, y0 - 0.9 * t);
        wings.cubicTo(cx + 0.92 * v, y0 + 0.95 * t, cx + 0.3 * v, y0 + t, cx, y0 + 0.3 * t);
        wings.closeSubpath();
    }
    fill(canvas, wings, linear({cx, y0 - t}, {cx, y0 + t}, {argb(0xFF4A3327), argb(0xFF24170F)}));
}

void paintStubble(QPainter& canvas, const Local& local) {
    // Stubble starts higher than the beard, climbs further up the cheeks and stays slightly inside
    // the face outline.
    const std::optional<QPainterPath> area = beardArea(local, -0.22, 0.2, 0.985);
    if (!area) return;
    const QRectF bounds = area->boundingRect();
    fill(canvas, *area, argb(0x5C4B4A55), 0.05, QPainter::CompositionMode_Multiply);

    // The dots need a layer of their own, because the erasing at the end would otherwise cut into
    // the picture beneath.
    PaintLayer layer(canvas, bounds.adjusted(-0.2, -0.2, 0.2, 0.2));
    QPainter& dots = layer.painter();
    const QColor ink = argb(0xFF1C1819);
    // Dot width and opacity, matched by index to the lists of `stubbleSpots`: the 520 spots of the
    // first list get the finest pen.
    const std::array<std::pair<double, double>, 3> passes{{{0.006, 0.34}, {0.009, 0.4}, {0.012, 0.3}}};
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        QPolygonF points;
        for (QPointF spot : stubbleSpots()[pass]) {
            points.append(QPointF(bounds.left() + spot.x() * bounds.width(), bounds.top() + spot.y() * bounds.height()));
        }
        // The round cap turns each point into a disc as wide as the pen.
        dots.setPen(stroke(atAlpha(ink, passes[pass].second), passes[pass].first, Qt::RoundCap));
        dots.drawPoints(points);
    }
    // Erase the dots outside the area, the mouth included, with a soft edge.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    // Rectangle and area together under the odd-even rule select what lies outside the area, and
    // the hole at the mouth counts as outside again. The rectangle reaches past the layer's margin
    // of 0.2, so its own soft border stays off the dots.
    outside.addRect(bounds.adjusted(-0.6, -0.6, 0.6, 0.6));
    outside.addPath(*area);
    // DestinationOut uses the alpha of the source and ignores its colour.
    fill(dots, outside, argb(0xFF000000), 0.03, QPainter::CompositionMode_DestinationOut);
}

}  // namespace velto::face_painting
