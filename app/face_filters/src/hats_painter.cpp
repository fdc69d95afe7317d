// The toque, the backwards cap, the trucker cap and the cowboy hat. Each is drawn with the top
// of the head at (0, 0); the caps and the cowboy hat widen with the face, their heights do not.
#include "face_filters/src/face_painting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace velto::face_painting {

namespace {

// Both ends are measured from the pom-pom's centre, so a strand is placed by scaling and shifting
// it.
struct Strand {
    QPointF start;
    QPointF end;
};

// Two lists of pom-pom strands in units of the pom-pom's radius, the same for the life of the process.
const std::array<std::vector<Strand>, 2>& pomStrands() {
    static const std::array<std::vector<Strand>, 2> strands = [] {
        std::mt19937 generator(3);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::array<std::vector<Strand>, 2> made;
        const std::array<int, 2> counts{110, 40};
        for (std::size_t list = 0; list < made.size(); ++list) {
            for (int i = 0; i < counts[list]; ++i) {
                // The draws are consumed in this fixed order; adding or removing one would
                // rearrange all later strands.
                const double u1 = uniform(generator);
                const double u2 = uniform(generator);
                const double u3 = uniform(generator);
                const double u4 = uniform(generator);
                const double theta = 2 * std::numbers::pi * u1;
                // The square root moves the starts towards the rim, between 0.2 and 1 radius from
                // the centre.
                const QPointF start = QPointF(std::cos(theta), std::sin(theta)) * (0.2 + 0.8 * std::sqrt(u2));
                // A strand leaves within half a radian of straight outwards and is 0.18 to 0.38
                // long, so some end as far as about 1.38 radii out and give the ball a ragged
                // edge.
                const QPointF end = start + QPointF(std::cos(theta + u3 - 0.5), std::sin(theta + u3 - 0.5)) * (0.18 + 0.2 * u4);
                made[list].push_back({start, end});
            }
        }
        return made;
    }();
    return strands;
}

// The floor keeps a hat from shrinking on a narrow face: a half-width of 0.8 counts as 0.95, which
// makes the caps 1.026 to each side.
double headHalfWidth(const Local& local) { return std::max(local.halfWidth, 0.95); }

// The soft shadow a brim casts on the forehead.
void brimShade(QPainter& canvas, double halfWidth, double y) {
    // Painted before the hat, which then covers the upper part and leaves the rest showing under
    // the brim. Multiply darkens the skin without hiding it.
    fill(canvas, ovalPath(QRectF(QPointF(-0.92 * halfWidth, y - 0.1), QPointF(0.92 * halfWidth, y + 0.16))), argb(0x4D1B1512), 0.07,
         QPainter::CompositionMode_Multiply);
}

// The toque's bobble: a shaded ball with light strands over it and a few shadowed ones.
void pomPom(QPainter& canvas, QPointF pom) {
    fill(canvas, circlePath(pom, 0.24), radial(pom + QPointF(-0.07, -0.08), 0.336, {argb(0xFFFFFFFF), argb(0xFFF4EBDD), argb(0xFFCBBBA3)}));
    // Matched by index to the lists of `pomStrands`: 110 light strands first, then 40 faint dark
    // ones over them.
    const std::array<QColor, 2> strandColours{argb(0xE6FFFDF8), argb(0x40806A50)};
    for (std::size_t list = 0; list < strandColours.size(); ++list) {
        QPainterPath strands = newPath();
        for (const Strand& strand : pomStrands()[list]) {
            // 0.24 is the radius of the ball above, which turns the strand's units into face
            // units.
            strands.moveTo(pom + 0.24 * strand.start);
            strands.lineTo(pom + 0.24 * strand.end);
        }
        strokePath(canvas, strands, stroke(strandColours[list], 0.018, Qt::RoundCap));
    }
}

}  // namespace

void paintToque(QPainter& canvas, const Local& local) {
    // Slightly wider than the caps, with the cuff another 5% wider so that it stands out from the
    // body.
    const double w = 1.08 * 1.03 * headHalfWidth(local);
    const double wc = 1.05 * w;
    // One brush serves body and cuff, so the shading runs on from one to the other.
    const QLinearGradient wool = linear({-w, 0}, {w, 0}, {argb(0xFFD4493C), argb(0xFFB3261E), argb(0xFF7A1611)});
    // From here on y is negative above the top of the head. The matching restore at the end gives
    // the caller its origin back.
    canvas.save();
    canvas.translate(local.top);
    brimShade(canvas, w, 0.32);

    QPainterPath body = newPath();
    body.moveTo(-w, 0.1);
    body.cubicTo(-1.08 * w, -0.6, -0.58 * w, -1, 0, -1);
    body.cubicTo(0.58 * w, -1, 1.08 * w, -0.6, w, 0.1);
    body.closeSubpath();
    fill(canvas, body, wool);
    // The inner save confines the clip to the ribs; without its restore the cuff and the bobble
    // would be cut off at the body.
    canvas.save();
    canvas.setClipPath(body, Qt::IntersectClip);
    QPainterPath ribs = newPath();
    // Fifteen ribs fan out from a point just above the body. The outermost end at 7 / 6.5 = 1.08
    // times `w`, past the edge, where the clip trims them.
    for (int i = -7; i <= 7; ++i) {
        ribs.moveTo(0, -1.04);
        ribs.quadTo(1.12 * i * w / 6.5, -0.62, i * w / 6.5, 0.14);
    }
    strokePath(canvas, ribs, stroke(argb(0x33000000), 0.022));
    canvas.restore();

    QPainterPath cuff = newPath();
    // The cuff runs from -0.08 to 0.22 at the sides and from 0 to 0.33 in the middle, so it hides
    // the body's straight lower edge at 0.1.
    cuff.moveTo(-wc, -0.08);
    cuff.quadTo(0, 0.08, wc, -0.08);
    cuff.lineTo(wc, 0.22);
    cuff.quadTo(0, 0.44, -wc, 0.22);
    cuff.closeSubpath();
    fill(canvas, cuff, wool);
    canvas.save();
    canvas.setClipPath(cuff, Qt::IntersectClip);
    QPainterPath stripe = newPath();
    // The stripe takes up about 35% to 62% of the cuff's height, at the sides and in the middle
    // alike, which keeps it parallel to the curve. Its numbers have to follow any change to the
    // cuff.
    stripe.moveTo(-wc, 0.025);
    stripe.quadTo(0, 0.206, wc, 0.025);
    stripe.lineTo(wc, 0.106);
    stripe.quadTo(0, 0.303, -wc, 0.106);
    stripe.closeSubpath();
    fill(canvas, stripe, argb(0xFFF4EBDD));
    QPainterPath cuffRibs = newPath();
    // The spacing is fixed, so a wider head gets more ribs, not broader ones: 27 at the smallest
    // width. They are longer than the cuff is high and rely on the clip.
    for (double x = -wc; x <= wc; x += 0.085) {
        cuffRibs.moveTo(x, -0.1);
        cuffRibs.lineTo(x, 0.4);
    }
    strokePath(canvas, cuffRibs, stroke(argb(0x33000000), 0.016));
    canvas.restore();
    // Drawn after the clip is gone, so that the outer half of the line shows too.
    strokePath(canvas, cuff, stroke(argb(0x807A1611), 0.02, Qt::FlatCap, Qt::RoundJoin));

    // Spans 0.86 to 1.34 above the origin and so overlaps the top of the body at 1; it comes last
    // to cover the point where the ribs meet.
    pomPom(canvas, QPointF(0, -1.1));
    canvas.restore();
}

void paintBackwardsCap(QPainter& canvas, const Local& local) {
    const double w = 1.08 * headHalfWidth(local);
    // Half the width of the arched opening over the forehead.
    const double s = 0.3 * w;
    const QColor dark = argb(0xFF1B4530);
    canvas.save();
    canvas.translate(local.top);
    QPainterPath crown = newPath();
    crown.moveTo(-w, 0.2);
    crown.cubicTo(-1.06 * w, -0.4, -0.62 * w, -0.78, 0, -0.78);
    crown.cubicTo(0.62 * w, -0.78, 1.06 * w, -0.4, w, 0.2);
    // Along the lower edge the outline turns up into the arch, which peaks at -0.1, and comes down
    // again on the other side. The forehead shows through because the arch is part of the outline
    // and not painted over.
    crown.quadTo(0.6 * w, 0.29, s, 0.3);
    crown.cubicTo(s, 0, 0.55 * s, -0.1, 0, -0.1);
    crown.cubicTo(-0.55 * s, -0.1, -s, 0, -s, 0.3);
    crown.quadTo(-0.6 * w, 0.29, -w, 0.2);
    crown.closeSubpath();
    fill(canvas, crown, radial({-0.3 * w, -0.5}, 1.6 * w, {argb(0xFF43906A), argb(0xFF2F6B4A), dark}));
    canvas.save();
    canvas.setClipPath(crown, Qt::IntersectClip);
    QPainterPath seams = newPath();
    // All three seams start at the button. The middle one stops at the top of the arch; the side
    // ones run on past the lower edge and are clipped there.
    seams.moveTo(0, -0.78);
    seams.lineTo(0, -0.1);
    seams.moveTo(0, -0.78);
    seams.quadTo(-0.52 * w, -0.5, -0.56 * w, 0.3);
    seams.moveTo(0, -0.78);
    seams.quadTo(0.52 * w, -0.5, 0.56 * w, 0.3);
    strokePath(canvas, seams, stroke(argb(0x40000000), 0.014));
    canvas.restore();

    QPainterPath binding = newPath();
    // Repeats the arch of the crown's outline point for point, so the two have to be changed
    // together. The path stays open, which leaves the bottom without a line.
    binding.moveTo(s, 0.3);
    binding.cubicTo(s, 0, 0.55 * s, -0.1, 0, -0.1);
    binding.cubicTo(-0.55 * s, -0.1, -s, 0, -s, 0.3);
    strokePath(canvas, binding, stroke(dark, 0.035, Qt::RoundCap));
    QPainterPath strap = newPath();
    // Bridges the opening and overlaps the crown by 0.04 at each end, so no gap shows beside it.
    strap.addRoundedRect(QRectF(QPointF(-s - 0.04, 0.14), QPointF(s + 0.04, 0.24)), 0.02, 0.02);
    fill(canvas, strap, dark);
    // Five holes, the outer ones at 0.72 of the opening's half-width, on the middle line of the
    // strap.
    for (int i = -2; i <= 2; ++i) fill(canvas, circlePath({0.36 * i * s, 0.19}, 0.015), argb(0xFFB9D6C4));
    fill(canvas, circlePath({0, -0.78}, 0.045), dark);
    canvas.restore();
}

void paintTruckerCap(QPainter& canvas, const Local& local) {
    const double w = 1.08 * headHalfWidth(local);
    // Light to dark for the gradients; the middle entry also colours the badge and the button.
    const QList<QColor> navy{argb(0xFF2E507E), argb(0xFF1F3A5F), argb(0xFF14263F)};
    canvas.save();
    canvas.translate(local.top);
    brimShade(canvas, w, 0.54);

    QPainterPath crown = newPath();
    crown.moveTo(-w, 0.2);
    crown.cubicTo(-1.06 * w, -0.5, -0.62 * w, -0.94, 0, -0.94);
    crown.cubicTo(0.62 * w, -0.94, 1.06 * w, -0.5, w, 0.2);
    crown.quadTo(0, 0.34, -w, 0.2);
    crown.closeSubpath();
    fill(canvas, crown, linear({-w, 0}, {w, 0}, navy));
    canvas.save();
    canvas.setClipPath(crown, Qt::IntersectClip);
    QPainterPath mesh = newPath();
    // Two families of slanted lines cross into a net. Each line shifts 1.3 sideways on its way up,
    // so the starts reach out to 2.4 times `w`; a shorter range would leave bare corners in the
    // crown.
    for (double x = -2.4 * w; x < 2.4 * w; x += 0.075) {
        mesh.moveTo(x, 0.4);
        mesh.lineTo(x + 1.3, -1);
        mesh.moveTo(x, 0.4);
        mesh.lineTo(x - 1.3, -1);
    }
    strokePath(canvas, mesh, stroke(argb(0x38FFFFFF), 0.012));
    QPainterPath panel = newPath();
    // Laid over the mesh, so the net remains visible at the sides alone. The panel reaches below
    // the crown, where the clip cuts it to the crown's edge.
    panel.moveTo(-0.66 * w, 0.4);
    panel.cubicTo(-0.74 * w, -0.3, -0.52 * w, -0.86, 0, -0.95);
    panel.cubicTo(0.52 * w, -0.86, 0.74 * w, -0.3, 0.66 * w, 0.4);
    panel.closeSubpath();
    fill(canvas, panel, linear({-0.7 * w, 0}, {0.7 * w, 0}, {argb(0xFFFFFFFF), argb(0xFFF4F1EA), argb(0xFFD0CCC3)}, {0, 0.55, 1}));
    QPainterPath seam = newPath();
    seam.moveTo(0, -0.94);
    seam.lineTo(0, 0.3);
    strokePath(canvas, seam, stroke(argb(0x2E000000), 0.012));
    canvas.restore();

    // The badge, star and button come after the restore, so the clip doesn't trim the button,
    // which stands above the crown.
    fill(canvas, ovalPath(QRectF(-0.3, -0.34 - 0.21, 0.6, 0.42)), navy[1]);
    fill(canvas, star({0, -0.335}, 5, 0.15, 0.062), argb(0xFFF2C94C));
    fill(canvas, circlePath({0, -0.94}, 0.05), navy[1]);
    QPainterPath visor = newPath();
    // The upper edge lies just above the crown's lower edge, by 0.03 at the sides and 0.005 in the
    // middle, so no skin shows between them.
    visor.moveTo(-0.99 * w, 0.17);
    visor.quadTo(0, 0.36, 0.99 * w, 0.17);
    visor.cubicTo(0.86 * w, 0.52, 0.4 * w, 0.66, 0, 0.66);
    visor.cubicTo(-0.4 * w, 0.66, -0.86 * w, 0.52, -0.99 * w, 0.17);
    visor.closeSubpath();
    fill(canvas, visor, linear({0, 0.2}, {0, 0.66}, navy));
    QPainterPath stitching = newPath();
    stitching.moveTo(-0.84 * w, 0.33);
    // Follows the visor's front edge, 0.09 inside it at the middle.
    stitching.cubicTo(-0.6 * w, 0.5, -0.3 * w, 0.57, 0, 0.57);
    stitching.cubicTo(0.3 * w, 0.57, 0.6 * w, 0.5, 0.84 * w, 0.33);
    strokePath(canvas, stitching, stroke(argb(0x40FFFFFF), 0.012));
    canvas.restore();
}

void paintCowboyHat(QPainter& canvas, const Local& local) {
    const double w = 1.08 * headHalfWidth(local);
    const QList<QColor> felt{argb(0xFFC9A06A), argb(0xFFA67C4A), argb(0xFF6E4A28)};
    canvas.save();
    canvas.translate(local.top);
    brimShade(canvas, w, 0.4);

    // Two lobes with the pinch in the middle.
    QPainterPath crown = newPath();
    crown.moveTo(-w, 0.16);
    crown.cubicTo(-1.02 * w, -0.4, -0.95 * w, -0.98, -0.5 * w, -1.02);
    // The two curves meet at -0.86, below the lobes at -1.02, and that makes the pinch.
    crown.quadTo(-0.2 * w, -1.02, 0, -0.86);
    crown.quadTo(0.2 * w, -1.02, 0.5 * w, -1.02);
    crown.cubicTo(0.95 * w, -0.98, 1.02 * w, -0.4, w, 0.16);
    crown.closeSubpath();
    fill(canvas, crown, linear({-w, 0}, {w, 0}, felt));
    canvas.save();
    canvas.setClipPath(crown, Qt::IntersectClip);
    fill(canvas, ovalPath(QRectF(-0.15 * w, -0.64 - 0.25, 0.3 * w, 0.5)), argb(0x33000000), 0.05);
    QPainterPath band = newPath();
    // Wider and deeper than needed: the clip trims the sides and the brim hides the bottom. In the
    // middle the band shows from -0.05 to 0.15.
    band.moveTo(-1.1 * w, -0.18);
    band.quadTo(0, 0.08, 1.1 * w, -0.18);
    band.lineTo(1.1 * w, 0.3);
    band.lineTo(-1.1 * w, 0.3);
    band.closeSubpath();
    fill(canvas, band, argb(0xFF3B2618));
    canvas.restore();

    QPainterPath buckle = newPath();
    // Centred at 0.045, close to the middle of the visible band. It would have to move with the
    // band or the brim.
    buckle.addRoundedRect(QRectF(-0.1, 0.045 - 0.06, 0.2, 0.12), 0.02, 0.02);
    strokePath(canvas, buckle, stroke(argb(0xFFD9DEE4), 0.03));
    // Curled-up tips, the crown's base cut out of its top edge.
    QPainterPath brim = newPath();
    // The tips reach 1.95 times `w` and curl up to -0.3. The inner edge passes the crown's sides
    // at 0.04, above the crown's base at 0.16, so the brim has to be painted after the crown.
    brim.moveTo(-1.95 * w, -0.3);
    brim.cubicTo(-1.55 * w, 0.3, -0.6 * w, 0.46, 0, 0.46);
    brim.cubicTo(0.6 * w, 0.46, 1.55 * w, 0.3, 1.95 * w, -0.3);
    brim.cubicTo(1.6 * w, -0.02, 1.2 * w, 0.02, w, 0.04);
    brim.quadTo(0, 0.26, -w, 0.04);
    brim.cubicTo(-1.2 * w, 0.02, -1.6 * w, -0.02, -1.95 * w, -0.3);
    brim.closeSubpath();
    fill(canvas, brim, linear({0, -0.1}, {0, 0.46}, felt, {0, 0.55, 1}));
    strokePath(canvas, brim, stroke(argb(0x996E4A28), 0.02, Qt::FlatCap, Qt::RoundJoin));
    canvas.restore();
}

}  // namespace velto::face_painting
