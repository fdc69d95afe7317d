/*
 * Paints an animated black lens with glows, arcs and lightning, driven by one loop position t that
 * runs from 0 to 1. ElectricHole advances t by timer while it is visible and animations are on,
 * and each paint hands the shape and t to HoleLayers. That draws from back to front, mixing sharp
 * strokes with blurred pictures it keeps between frames. Randomness comes from seeded draws, so a
 * frame depends only on shape and t. The blur works on whole images in physical pixels, while the
 * drawing code works in logical ones.
 */
#include "ui/src/overlays/electric_hole.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <vector>
#include <numbers>

namespace velto {

namespace {

constexpr double pi = std::numbers::pi;

// The same sequence for the same seed, so the arcs keep their shapes from frame to frame.
class Draws {
public:
    // Unsigned arithmetic wraps at 32 bits by design here and in uniform(). The multiplier sets
    // neighbouring seeds far apart, so successive sets of bolts do not look alike.
    explicit Draws(quint32 seed) : state_(seed * 2654435761u + 1) {}
    double uniform() {
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so only the upper 24 are used; the
        // result is at least 0 and below 1.
        return double(state_ >> 8) / double(1u << 24);
    }
    int below(int n) { return std::min(n - 1, int(uniform() * n)); }

private:
    quint32 state_;
};

QColor withOpacity(QRgb rgb, double opacity) {
    // The opacity scales the alpha already in the colour instead of replacing it: half opacity on
    // alpha 0x80 gives about 0x40.
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0) * c.alphaF());
    return c;
}

// Thirty elliptic arcs of fixed shapes, even ones turning once a loop and odd ones 0.6 of a turn.
void paintArcs(QPainter& p, QPointF o, double g, double t) {
    // The order of the draws fixes the picture: adding, removing or moving one changes each arc
    // after it. Some draws are made only for partial or coloured arcs, so those choices shift the
    // sequence too.
    Draws arcs(7);
    static constexpr QRgb arcColours[] = {0xFF3530E0, 0xFF5F5BFF, 0xFF9A97FF};
    for (int i = 0; i < 30; ++i) {
        const double base = arcs.uniform() * pi, halfW = (0.9 * arcs.uniform() + 1.1) * g,
                     halfH = (0.4 * arcs.uniform() + 1.02) * g;
        const bool white = arcs.uniform() < 0.4, whole = arcs.uniform() >= 0.55;
        const double start = arcs.uniform() * 2 * pi;
        // A partial arc spans 0.8 to 3.0 radians, about 46 to 172 degrees.
        const double sweep = whole ? 2 * pi : 0.8 + 2.2 * arcs.uniform();
        const double width = 0.4 + arcs.uniform() * (white ? 0.6 : 1.1), opacity = 0.45 + 0.5 * arcs.uniform();
        const QColor colour = white ? withOpacity(0xFFFFFFFF, opacity) : withOpacity(arcColours[arcs.below(3)], opacity);
        p.save();
        p.translate(o);
        p.rotate((base + 2 * pi * t * (i % 2 == 0 ? 1 : 0.6)) * 180 / pi);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, counter-clockwise; the minus signs turn the angles
        // clockwise, to match rotate().
        p.drawArc(QRectF(-halfW, -halfH, 2 * halfW, 2 * halfH), int(-start * 180 / pi * 16), int(-sweep * 180 / pi * 16));
        p.restore();
    }

}

// Nine forking bolts around the lens, new ones sixty times a loop.
int boltsSeed(double t) { return int(std::floor(60 * t)); }

QPainterPath boltsPath(QPointF o, double g, int seed) {
    Draws bolts{quint32(seed)};
    QPainterPath path;
    for (int j = 0; j < 9; ++j) {
        // The bolts start 40 degrees apart, each pushed on by up to 0.5 radians, about 29 degrees,
        // so the spacing looks uneven.
        double a = 2 * pi * j / 9 + 0.5 * bolts.uniform();
        const double b = bolts.uniform();
        const int segments = 4 + bolts.below(3);
        // The nominal length, 0.5 to 1.4 times g, is shared among 4 to 6 segments; each segment is
        // then scaled by 0.6 to 1.4.
        const double length = (0.9 * b + 0.5) * g / segments;
        QPointF at = o + 1.02 * g * QPointF(std::cos(a), std::sin(a));
        path.moveTo(at);
        QPointF fork = at;
        for (int k = 0; k < segments; ++k) {
            a += (bolts.uniform() - 0.5) * 1.3;
            at += (0.8 * bolts.uniform() + 0.6) * length * QPointF(std::cos(a), std::sin(a));
            path.lineTo(at);
            // The branch starts from a point on the bolt itself: with 5 segments, the end of the
            // third.
            if (k == segments / 2) fork = at;
        }
        if (bolts.uniform() < 0.6) {
            // The branch leaves about 52 degrees to either side of the bolt's last heading, not of
            // its heading at the fork.
            double turn = a + (bolts.below(2) == 1 ? -0.9 : 0.9);
            QPointF branch = fork;
            path.moveTo(branch);
            for (int k = 0; k < 3; ++k) {
                turn += (bolts.uniform() - 0.5) * 1.2;
                branch += 0.15 * g * QPointF(std::cos(turn), std::sin(turn));
                path.lineTo(branch);
            }
        }
    }
    return path;
}

// Where there is a cutout the lens is smaller than it: a cutout of 50 gives a lens of 40. Without
// one the lens takes the full size.
double lensRadius(const HoleLayers::Shape& shape) { return shape.hasCutout ? 0.8 * shape.cutout : shape.cutout; }

// Half of the streak, from the centre to its upper right end, since y grows downwards. For r = 100
// it is about (62, -108).
QPointF streakHalf(double r) { return 1.25 * r * QPointF(std::cos(-1.05), std::sin(-1.05)); }

// The layer's sigma, in logical pixels.
double sigmaOf(HoleLayers::Layer layer, const HoleLayers::Shape& shape) {
    const double r = shape.glow, g = lensRadius(shape);
    switch (layer) {
    case HoleLayers::Layer::softGlow: return 0.25 * r;
    case HoleLayers::Layer::innerGlow: return 0.5 * g;
    case HoleLayers::Layer::streak: return 0.08 * r;
    case HoleLayers::Layer::lightning: return 0.06 * r;
    case HoleLayers::Layer::ring: return 0.2 * g;
    }
    return 0;
}

double opacityOf(HoleLayers::Layer layer, double f) {
    // These opacities are applied when a kept picture is drawn, so the flicker f changes
    // brightness without a new blur.
    switch (layer) {
    case HoleLayers::Layer::softGlow: return 0.35 + 0.35 * f;
    case HoleLayers::Layer::innerGlow: return 0.45 + 0.4 * f;
    case HoleLayers::Layer::streak: return 0.6;
    case HoleLayers::Layer::lightning: return 0.85 * std::clamp(f, 0.0, 1.0);
    case HoleLayers::Layer::ring: return 0.9;
    }
    return 0;
}

// The layer before its blur, at full opacity, with the lens's centre at o.
void paintSharp(QPainter& p, HoleLayers::Layer layer, QPointF o, const HoleLayers::Shape& shape, int seed) {
    const double r = shape.glow, g = lensRadius(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::NoPen);
    switch (layer) {
    case HoleLayers::Layer::softGlow:
        p.setBrush(QColor::fromRgba(0xFF5F5BFF));
        p.drawEllipse(o, 0.95 * r, 0.95 * r);
        break;
    case HoleLayers::Layer::innerGlow:
        p.setBrush(QColor::fromRgba(0xFF9A97FF));
        p.drawEllipse(o, 1.6 * g, 1.6 * g);
        break;
    case HoleLayers::Layer::streak:
        // The lower bounds here and in the layers below keep strokes from vanishing on small
        // shapes before the blur spreads them thinner.
        p.setPen(QPen(QColor::fromRgba(0xFF5F5BFF), std::max(0.12 * r, 2.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(o - streakHalf(r), o + streakHalf(r));
        break;
    case HoleLayers::Layer::lightning:
        p.setPen(QPen(QColor::fromRgba(0xFF9A97FF), std::max(0.1 * r, 2.0), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(boltsPath(o, g, seed));
        break;
    case HoleLayers::Layer::ring:
        p.setPen(QPen(QColor::fromRgba(0xFF9A97FF), std::max(0.35 * g, 2.5)));
        p.drawEllipse(o, 1.06 * g, 1.06 * g);
        break;
    }
}

// Widths of three boxes whose passes together spread like a normal blur of `sigma`.
std::array<int, 3> boxWidths(double sigma) {
    // Box widths must be odd to stay centred on a pixel, so the ideal width is bracketed by two
    // odd ones. For sigma 4 it is 8.06, giving 7 and 9; the count below comes to 1.5, rounds to 2,
    // and the boxes are 7, 7 and 9.
    const double ideal = std::sqrt(4 * sigma * sigma + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const int lowerCount = int(std::lround((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
    return {0 < lowerCount ? lower : upper, 1 < lowerCount ? lower : upper, 2 < lowerCount ? lower : upper};
}

// One box pass along each of `lines` lines of `length` pixels of four channels; `along` and
// `across` count channels. The values carry eight bits below the point, so the passes do not
// round one after another.
void boxPass(std::vector<int>& values, int lines, int length, qsizetype along, qsizetype across, int radius,
             std::vector<int>& line) {
    const int width = 2 * radius + 1;
    line.resize(size_t(length) * 4);
    for (int l = 0; l < lines; ++l) {
        int* start = values.data() + l * across;
        // The line is copied first because the results overwrite it in place while the moving
        // window still needs the old values.
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 4; ++ch) line[size_t(i) * 4 + ch] = start[i * along + ch];
        int sums[4] = {0, 0, 0, 0};
        // The first window holds only the pixels from 0 to radius; the part before the line's
        // start adds nothing.
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            for (int ch = 0; ch < 4; ++ch) sums[ch] += line[size_t(i) * 4 + ch];
        for (int i = 0; i < length; ++i) {
            // Dividing by the full width at the ends as well treats what lies outside as
            // transparent. Adding half the width rounds to nearest.
            for (int ch = 0; ch < 4; ++ch) start[i * along + ch] = (sums[ch] + width / 2) / width;
            // One pixel enters the sum and one leaves, so the cost does not grow with the radius.
            // With radius 2, going from pixel 3 to 4 adds pixel 6 and drops pixel 1.
            const int in = i + radius + 1, out = i - radius;
            for (int ch = 0; ch < 4; ++ch) {
                if (in < length) sums[ch] += line[size_t(in) * 4 + ch];
                if (out >= 0) sums[ch] -= line[size_t(out) * 4 + ch];
            }
        }
    }
}

// A pass of a normal blur's own weights, for the narrow blurs that odd box widths match poorly.
void gaussianPass(std::vector<int>& values, int lines, int length, qsizetype along, qsizetype across, double sigma,
                  std::vector<int>& line) {
    // Three sigmas to each side hold nearly all of the weight: sigma 1 gives radius 3 and seven
    // weights.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> weights(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += weights[size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    // Scaled to a sum of 1, so that an even area keeps its brightness.
    for (double& w : weights) w /= total;
    line.resize(size_t(length) * 4);
    for (int l = 0; l < lines; ++l) {
        int* start = values.data() + l * across;
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 4; ++ch) line[size_t(i) * 4 + ch] = start[i * along + ch];
        for (int i = 0; i < length; ++i) {
            double sums[4] = {0, 0, 0, 0};
            // The range stops at the ends of the line without rescaling the weights, so the edges
            // fade as they do in boxPass.
            for (int k = std::max(-radius, -i); k <= std::min(radius, length - 1 - i); ++k)
                for (int ch = 0; ch < 4; ++ch) sums[ch] += weights[size_t(k + radius)] * line[size_t(i + k) * 4 + ch];
            for (int ch = 0; ch < 4; ++ch) start[i * along + ch] = int(std::lround(sums[ch]));
        }
    }
}

}  // namespace

QImage boxBlur(const QImage& picture, double sigma) {
    if (picture.isNull() || sigma <= 0) return picture;
    // A wide blur hides a coarser grid: blur a smaller copy and scale it back.
    const int step = std::clamp(int(sigma / 4), 1, 8);
    // Averaging is right only on premultiplied colours; otherwise the colour stored in clear
    // pixels would bleed into the edges.
    QImage work = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (step > 1)
        work = work.scaled((work.width() + step - 1) / step, (work.height() + step - 1) / step, Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    const int w = work.width(), h = work.height();
    std::vector<int> values(size_t(w) * size_t(h) * 4), line;
    for (int y = 0; y < h; ++y) {
        const uchar* bits = work.constScanLine(y);
        for (int i = 0; i < w * 4; ++i) values[size_t(y) * w * 4 + i] = bits[i] << 8;
    }
    if (sigma < 3) {
        // A normal blur splits into a pass along the rows and one along the columns; the second
        // call swaps the counts and strides. Step is 1 for these sigmas, so sigma needs no
        // scaling.
        gaussianPass(values, h, w, 4, qsizetype(w) * 4, sigma, line);
        gaussianPass(values, w, h, qsizetype(w) * 4, 4, sigma, line);
    } else {
        // On the smaller copy the blur shrinks with the grid: sigma 20 at step 5 becomes 4.
        for (const int width : boxWidths(sigma / step)) {
            const int radius = (width - 1) / 2;
            if (radius <= 0) continue;
            boxPass(values, h, w, 4, qsizetype(w) * 4, radius, line);
            boxPass(values, w, h, qsizetype(w) * 4, 4, radius, line);
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* bits = work.scanLine(y);
        // Adding 128 rounds off the eight extra bits: a stored 384, which stands for 1.5, becomes
        // 2.
        for (int i = 0; i < w * 4; ++i) bits[i] = uchar(std::min(255, (values[size_t(y) * w * 4 + i] + 128) >> 8));
    }
    if (step > 1) work = work.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set again because the picture may have been scaled since; the ratio makes it draw at the
    // same logical size as the input.
    work.setDevicePixelRatio(picture.devicePixelRatio());
    return work;
}

const QImage& HoleLayers::kept(Layer layer, const QRectF& square, const Shape& shape, double t, double dpr) {
    // A picture of at least one pixel, so that a square of no size still gives an image that can
    // be painted on.
    const QSize pixels = (square.size() * dpr).toSize().expandedTo(QSize(1, 1));
    if (shape != shape_ || pixels != pixels_ || dpr != dpr_) {
        // Another size: every kept picture is of the old one.
        shape_ = shape;
        pixels_ = pixels;
        dpr_ = dpr;
        for (Kept& k : layers_) k = Kept();
    }
    Kept& k = layers_[int(layer)];
    // Only the lightning changes with t; the other layers use the constant -1 and are built once
    // for each size.
    const int seed = layer == Layer::lightning ? boltsSeed(t) : -1;
    // The reference returned points into layers_, so it holds only until that layer is rebuilt or
    // the size changes.
    if (!k.picture.isNull() && k.bolts == seed) return k.picture;
    QImage sharp(pixels, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(dpr);
    sharp.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is handed to the blur.
        QPainter lp(&sharp);
        lp.setRenderHint(QPainter::Antialiasing);
        paintSharp(lp, layer, QPointF(square.width() / 2, square.height() / 2), shape, seed);
    }
    // The blur counts physical pixels: a sigma of 6 on a screen of ratio 2 is passed as 12.
    k.picture = blur_(sharp, sigmaOf(layer, shape) * dpr);
    k.bolts = seed;
    ++rebuilds_;
    return k.picture;
}

void HoleLayers::paintLayer(QPainter& p, Layer layer, const QRectF& square, const Shape& shape, double t) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage& picture = kept(layer, square, shape, t, dpr);
    p.save();
    // Multiplied into the painter's own opacity, so a caller that fades the whole picture fades
    // the layers too.
    p.setOpacity(p.opacity() * opacityOf(layer, ElectricHole::flicker(t)));
    p.drawImage(square.topLeft(), picture);
    p.restore();
}

void HoleLayers::paint(QPainter& p, const QRectF& square, const Shape& shape, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF o = square.center();
    const double r = shape.glow, c = shape.cutout;
    const double g = lensRadius(shape);
    const double f = ElectricHole::flicker(t);

    QRadialGradient halo(o, 1.3 * r);
    halo.setColorAt(0, Qt::black);
    // Black reaches as far as the lens's edge before the fade begins: with g = 40 and r = 100 the
    // stop is at 0.31. Stops must not pass 1, hence the cap.
    halo.setColorAt(std::min(1.0, g / (1.3 * r)), Qt::black);
    halo.setColorAt(0.55, QColor(0, 0, 0, int(0.45 * 255)));
    halo.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(o, 1.3 * r, 1.3 * r);

    paintLayer(p, Layer::softGlow, square, shape, t);
    paintLayer(p, Layer::innerGlow, square, shape, t);

    paintLayer(p, Layer::streak, square, shape, t);
    const QPointF d = streakHalf(r);
    // The gradient runs along x only, across the streak's horizontal extent, which is enough to
    // fade both ends of the slanted line.
    QLinearGradient shine(QPointF(o.x() - std::abs(d.x()), 0), QPointF(o.x() + std::abs(d.x()), 0));
    shine.setColorAt(0, Qt::transparent);
    shine.setColorAt(0.35, QColor(255, 255, 255, int(0.9 * 255)));
    shine.setColorAt(0.5, Qt::white);
    shine.setColorAt(0.65, QColor(255, 255, 255, int(0.9 * 255)));
    shine.setColorAt(1, Qt::transparent);
    p.setPen(QPen(QBrush(shine), std::max(0.035 * r, 0.8), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o - d, o + d);

    paintArcs(p, o, g, t);
    // In the flicker's darkest step, 0.05, the bolts disappear altogether, and no blurred picture
    // is built for them.
    if (f > 0.15) {
        paintLayer(p, Layer::lightning, square, shape, t);
        // The same centre, radius and seed as in the kept picture, so the wide blue stroke and the
        // thin bright one run along the middle of their glow.
        const QPainterPath path = boltsPath(o, g, boltsSeed(t));
        const double q = std::clamp(f, 0.0, 1.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(0xFF5F5BFF, q), std::max(0.04 * r, 1.0), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        p.setPen(QPen(withOpacity(0xFFF2F0FF, q), std::max(0.018 * r, 0.5), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }

    paintLayer(p, Layer::ring, square, shape, t);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xFFE6E2FF), std::max(0.12 * g, 1.0)));
    p.drawEllipse(o, 1.03 * g, 1.03 * g);
    // The lens comes after the glows, arcs and bolts and covers whatever of them reaches inside
    // its edge.
    QRadialGradient lens(o, g);
    lens.setColorAt(0, Qt::black);
    lens.setColorAt(0.9, Qt::black);
    lens.setColorAt(1, QColor::fromRgba(0xFF140C8A));
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    p.drawEllipse(o, g, g);
    // Without a cutout the lens gets a faint highlight at its upper left, which makes it look like
    // a solid ball.
    if (!shape.hasCutout) {
        p.setBrush(QColor::fromRgba(0x40FFFFFF));
        p.drawEllipse(o + QPointF(-0.3 * c, -0.3 * c), 0.2 * c, 0.2 * c);
    }
    p.restore();
}


ElectricHole::ElectricHole(double cutout, double glow, bool hasCutout, QWidget* parent)
    : QWidget(parent), cutout_(cutout), glow_(glow), hasCutout_(hasCutout), timer_(new WidgetTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&Animations::changes(), &Listenable::changed, this, &ElectricHole::follow);
}

void ElectricHole::setShape(double cutout, double glow, bool hasCutout) {
    cutout_ = cutout;
    glow_ = glow;
    hasCutout_ = hasCutout;
    // The repaint is enough: kept() compares the shape with its last one and drops the old
    // pictures.
    update();
}

double ElectricHole::flicker(double t) {
    // The pattern runs four times a loop. At t = 0.12 the phase is 0.48, which falls in the step
    // below 0.52 and gives 0.05; at t = 0.14 it is 0.56 and gives 0.9.
    const double phase = std::fmod(4 * t, 1.0);
    struct Step {
        double below, f;
    };
    static constexpr Step steps[] = {{0.06, 1.0}, {0.10, 0.2}, {0.16, 1.0}, {0.45, 0.75},
                                     {0.52, 0.05}, {0.58, 0.9}, {0.80, 0.5}, {1.0, 0.8}};
    for (const Step& s : steps)
        if (phase < s.below) return s.f;
    return 0.8;
}

void ElectricHole::showEvent(QShowEvent*) { follow(); }

void ElectricHole::hideEvent(QHideEvent*) { timer_->cancel(); }

void ElectricHole::follow() {
    // Called on showing and on a change of the animation setting, so it must cope with any state:
    // it stops the timer, leaves a running one alone, or starts it.
    if (!isVisible() || !Animations::enabled()) {
        timer_->cancel();  // stands still where it is
        return;
    }
    if (timer_->isActive()) return;
    // The loop goes on from where it stood: a pause takes no time off it.
    lastTickMs_ = Clock::nowUtc().millis();
    timer_->startPeriodic(16, [this] { tick(); });
}

void ElectricHole::tick() {
    const qint64 now = Clock::nowUtc().millis();
    // The step is the time that really passed, so late ticks make the motion coarser, not slower.
    // fmod brings the position back below 1 even after a gap longer than a loop.
    clock_ = std::fmod(clock_ + double(now - lastTickMs_) / loopMs, 1.0);
    lastTickMs_ = now;
    update();
}

void ElectricHole::paintEvent(QPaintEvent*) {
    QPainter p(this);
    layers_.paint(p, QRectF(rect()), {cutout_, glow_, hasCutout_}, clock_);
}

}  // namespace velto
