// Lipstick, blush and freckles.
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <random>
#include <vector>

namespace velto::face_painting {

namespace {

struct FreckleSpot {
    // An offset from the nose in face units, whereas `y` is a fraction of the nose's distance
    // below the eye line.
    double x;
    double y;
    double size;
    double weight;
};

// Ninety spots, the same on every face for the life of the process.
const std::vector<FreckleSpot>& freckleSpots() {
    static const std::vector<FreckleSpot> spots = [] {
        std::mt19937 generator(11);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::vector<FreckleSpot> made;
        made.reserve(90);
        for (int i = 0; i < 90; ++i) {
            double r[8];
            // All eight draws are taken before use, so each spot consumes the same share of the
            // sequence.
            for (double& value : r) value = uniform(generator);
            // Averaging three draws gathers the spots around the nose and thins them out towards
            // the limits: x within ±1.05, y from 0.34 to 1.06.
            made.push_back({(2 * (r[0] + r[1] + r[2]) / 3 - 1) * 1.05, (r[3] + r[4] + r[5]) / 3 * 0.72 + 0.34,
                            0.006 + 0.01 * r[6], 0.35 + 0.65 * r[7]});
        }
        return made;
    }();
    return spots;
}

// Finds the lowest point on the face, since y grows downwards. `start` is the least result and
// also the answer for an empty list.
double largestY(double start, const QList<QPointF>& points) {
    for (QPointF p : points) start = std::max(start, p.y());
    return start;
}

}  // namespace

void paintLipstick(QPainter& canvas, const Local& local, QColor colour, double strength) {
    if (local.lips.size() < 3) return;
    const QPointF m = local.mouth;
    QPainterPath lips = closedPath(local.lips);
    // With the mouth closed the gloss is measured from the mouth's centre; an open mouth moves
    // this down to the lower edge of the opening.
    double openingBottom = m.y();
    if (local.mouthOpen > 0.12 && local.lipsInner.size() >= 3) {
        // The open mouth stays bare.
        lips.setFillRule(Qt::OddEvenFill);
        lips.addPath(closedPath(local.lipsInner));
        openingBottom = largestY(m.y(), local.lipsInner);
    }
    const QColor dark = QColor::fromRgbF(colour.redF() * 0.65f, colour.greenF() * 0.65f, colour.blueF() * 0.65f, colour.alphaF());
    const double a = 0.5 + 0.4 * strength;
    // The floor keeps the gradient's radius above zero for a mouth of no width.
    const double radius = std::max(0.56 * local.mouthWidth, 0.1);
    // Multiply tints the lips and lets their own shading through; the thin plain coat after it
    // brings the colour out where the skin is too dark for multiplying to show it.
    fill(canvas, lips, radial(m, radius, {atAlpha(colour, a), atAlpha(colour, a), atAlpha(dark, a)}, {0, 0.55, 1}), 0.008,
         QPainter::CompositionMode_Multiply);
    fill(canvas, lips, atAlpha(colour, 0.1 + 0.22 * strength), 0.008);

    const double lipBottom = largestY(m.y(), local.lips);
    canvas.save();
    // The clip follows the fill rule set above, so the gloss stays out of an open mouth as well.
    canvas.setClipPath(lips, Qt::IntersectClip);
    // With the opening ending at 1.1 and the lip at 1.3, the gloss is centred at 1.19 and 0.06
    // high.
    const QPointF glossCentre(m.x(), openingBottom + 0.45 * (lipBottom - openingBottom));
    const double glossWidth = 0.36 * local.mouthWidth;
    const double glossHeight = std::max(0.3 * (lipBottom - openingBottom), 0.01);
    fill(canvas, ovalPath(QRectF(glossCentre.x() - glossWidth / 2, glossCentre.y() - glossHeight / 2, glossWidth, glossHeight)),
         atAlpha(argb(0xFFFFFFFF), 0.1 + 0.1 * strength), 0.02);
    canvas.restore();
}

void paintBlush(QPainter& canvas, const Local& local, double strength) {
    const double g = 0.16 + 0.3 * strength;
    const QColor rose = argb(0xFFE2707C);
    for (const auto& [cheek, side] : {std::pair{local.cheekA, -1.0}, std::pair{local.cheekB, 1.0}}) {
        canvas.save();
        // `side` mirrors the shift and the tilt: each patch moves outwards and slightly up, and
        // its outer end is raised by about 24 degrees.
        canvas.translate(cheek + QPointF(0.07 * side, -0.05));
        canvas.rotate(qRadiansToDegrees(-0.42 * side));
        // Scaling comes after the rotation, so the circle stretches along the tilted axis, to
        // about 0.51 by 0.28.
        canvas.scale(1.5, 0.82);
        fill(canvas, circlePath({}, 0.34),
             radial({}, 0.34, {atAlpha(rose, g), atAlpha(rose, 0.6 * g), atAlpha(rose, 0.18 * g), atAlpha(rose, 0)}, {0, 0.4, 0.75, 1}),
             0, QPainter::CompositionMode_Multiply);
        canvas.restore();
    }
}

void paintFreckles(QPainter& canvas, const Local& local, double strength) {
    const QColor brown = argb(0xFF9C6B48);
    for (const FreckleSpot& spot : freckleSpots()) {
        // With the nose at 0.62 the spots fall between about 0.21 and 0.66 below the eye line, so
        // they follow a longer or shorter nose.
        const QPointF at(local.nose.x() + spot.x, local.nose.y() * spot.y);
        const double w = 2.3 * spot.size;
        const double h = 1.8 * spot.size;
        // Strength 0 still leaves faint spots, at 0.22 times their weight; strength 1 gives 0.6
        // times.
        fill(canvas, ovalPath(QRectF(at.x() - w / 2, at.y() - h / 2, w, h)), atAlpha(brown, (0.22 + 0.38 * strength) * spot.weight), 0.003,
             QPainter::CompositionMode_Multiply);
    }
}

}  // namespace velto::face_painting
