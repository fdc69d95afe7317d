// Paints the selfie frame's lens over a 1080x1920 screen for 200 frames of its loop, flicker
// running and the lightning changing as the clock turns, once with its blurred layers and once
// as it was painted before them (gradient discs and wide faint strokes, no blur), side by side in
// the same run, with its five layers kept as pictures and composited each frame as the floor.
// Target: a blurred frame costs at most twice an unblurred one and under 8 ms. It
// also prints the first frame, which draws and blurs every layer, and fails (exit code 1) when
// the target is missed.
#include "bench_support.h"
#include "ui/src/overlays/electric_hole.h"
#include "ui/src/overlays/selfie_plan.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace velto;

namespace {

constexpr int frames = 200;
constexpr double frameMs = 16;
double blurredMs = 0, unblurredMs = 0, firstFrameMs = 0;
int rebuildsInRun = 0;

// The lens's look before its layers were blurred: the figure the blurred one is held to.
namespace unblurred {

constexpr double pi = std::numbers::pi;

class Draws {
public:
    explicit Draws(quint32 seed) : state_(seed * 2654435761u + 1) {}
    double uniform() {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24);
    }
    int below(int n) { return std::min(n - 1, int(uniform() * n)); }

private:
    quint32 state_;
};

QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0) * c.alphaF());
    return c;
}

// A disc whose edge fades over about two sigmas: the look of a blurred disc.
void softDisc(QPainter& p, QPointF o, double radius, const QColor& colour, double sigma) {
    const double outer = radius + 2 * sigma;
    QRadialGradient g(o, outer);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, colour);
    g.setColorAt(std::max(0.0, (radius - 2 * sigma) / outer), colour);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(o, outer, outer);
}

void softRing(QPainter& p, QPointF o, double radius, const QColor& colour, double width, double sigma) {
    QColor faint = colour;
    faint.setAlphaF(colour.alphaF() * 0.35);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(faint, width + 2 * sigma));
    p.drawEllipse(o, radius, radius);
    p.setPen(QPen(colour, width));
    p.drawEllipse(o, radius, radius);
}

// Thirty elliptic arcs of fixed shapes, even ones turning once a loop and odd ones 0.6 of a turn.
void paintArcs(QPainter& p, QPointF o, double g, double t) {
    Draws arcs(7);
    static constexpr QRgb arcColours[] = {0xFF3530E0, 0xFF5F5BFF, 0xFF9A97FF};
    for (int i = 0; i < 30; ++i) {
        const double base = arcs.uniform() * pi, halfW = (0.9 * arcs.uniform() + 1.1) * g,
                     halfH = (0.4 * arcs.uniform() + 1.02) * g;
        const bool white = arcs.uniform() < 0.4, whole = arcs.uniform() >= 0.55;
        const double start = arcs.uniform() * 2 * pi;
        const double sweep = whole ? 2 * pi : 0.8 + 2.2 * arcs.uniform();
        const double width = 0.4 + arcs.uniform() * (white ? 0.6 : 1.1), opacity = 0.45 + 0.5 * arcs.uniform();
        const QColor colour = white ? withOpacity(0xFFFFFFFF, opacity) : withOpacity(arcColours[arcs.below(3)], opacity);
        p.save();
        p.translate(o);
        p.rotate((base + 2 * pi * t * (i % 2 == 0 ? 1 : 0.6)) * 180 / pi);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-halfW, -halfH, 2 * halfW, 2 * halfH), int(-start * 180 / pi * 16), int(-sweep * 180 / pi * 16));
        p.restore();
    }

}

// Nine forking bolts around the lens, new ones sixty times a loop.
void paintLightning(QPainter& p, QPointF o, double r, double g, double t, double f) {
    Draws bolts(quint32(std::floor(60 * t)));
    QPainterPath path;
    for (int j = 0; j < 9; ++j) {
        double a = 2 * pi * j / 9 + 0.5 * bolts.uniform();
        const double b = bolts.uniform();
        const int segments = 4 + bolts.below(3);
        const double length = (0.9 * b + 0.5) * g / segments;
        QPointF at = o + 1.02 * g * QPointF(std::cos(a), std::sin(a));
        path.moveTo(at);
        QPointF fork = at;
        for (int k = 0; k < segments; ++k) {
            a += (bolts.uniform() - 0.5) * 1.3;
            at += (0.8 * bolts.uniform() + 0.6) * length * QPointF(std::cos(a), std::sin(a));
            path.lineTo(at);
            if (k == segments / 2) fork = at;
        }
        if (bolts.uniform() < 0.6) {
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
    const double q = std::clamp(f, 0.0, 1.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(0xFF9A97FF, 0.85 * q), std::max(0.1 * r, 2.0), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(withOpacity(0xFF5F5BFF, q), std::max(0.04 * r, 1.0), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(withOpacity(0xFFF2F0FF, q), std::max(0.018 * r, 0.5), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
}

void paint(QPainter& p, const QRectF& square, double c, double r, bool hasCutout, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF o = square.center();
    const double g = hasCutout ? 0.8 * c : c;
    const double f = ElectricHole::flicker(t);
    QRadialGradient halo(o, 1.3 * r);
    halo.setColorAt(0, Qt::black);
    halo.setColorAt(std::min(1.0, g / (1.3 * r)), Qt::black);
    halo.setColorAt(0.55, QColor(0, 0, 0, int(0.45 * 255)));
    halo.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(o, 1.3 * r, 1.3 * r);
    softDisc(p, o, 0.95 * r, withOpacity(0xFF5F5BFF, 0.35 + 0.35 * f), 0.25 * r);
    softDisc(p, o, 1.6 * g, withOpacity(0xFF9A97FF, 0.45 + 0.4 * f), 0.5 * g);
    const QPointF d = 1.25 * r * QPointF(std::cos(-1.05), std::sin(-1.05));
    p.setPen(QPen(withOpacity(0xFF5F5BFF, 0.6), std::max(0.12 * r, 2.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o - d, o + d);
    QLinearGradient shine(QPointF(o.x() - std::abs(d.x()), 0), QPointF(o.x() + std::abs(d.x()), 0));
    shine.setColorAt(0, Qt::transparent);
    shine.setColorAt(0.35, QColor(255, 255, 255, int(0.9 * 255)));
    shine.setColorAt(0.5, Qt::white);
    shine.setColorAt(0.65, QColor(255, 255, 255, int(0.9 * 255)));
    shine.setColorAt(1, Qt::transparent);
    p.setPen(QPen(QBrush(shine), std::max(0.035 * r, 0.8), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o - d, o + d);
    paintArcs(p, o, g, t);
    if (f > 0.15) paintLightning(p, o, r, g, t, f);
    softRing(p, o, 1.06 * g, withOpacity(0xFF9A97FF, 0.9), std::max(0.35 * g, 2.5), 0.2 * g);
    p.setPen(QPen(QColor::fromRgba(0xFFE6E2FF), std::max(0.12 * g, 1.0)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, 1.03 * g, 1.03 * g);
    QRadialGradient lens(o, g);
    lens.setColorAt(0, Qt::black);
    lens.setColorAt(0.9, Qt::black);
    lens.setColorAt(1, QColor::fromRgba(0xFF140C8A));
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    p.drawEllipse(o, g, g);
    if (!hasCutout) {
        p.setBrush(QColor::fromRgba(0x40FFFFFF));
        p.drawEllipse(o + QPointF(-0.3 * c, -0.3 * c), 0.2 * c, 0.2 * c);
    }
    p.restore();
}

}  // namespace unblurred

// A phone screen with a 40 px camera hole at its top middle.
const SelfiePlan& plan() {
    static const SelfiePlan made =
        SelfiePlan::make(QSizeF(1080, 1920), QMarginsF(0, 24, 0, 0), {{DisplayFeature::Type::cutout, {520, 10, 40, 40}}});
    return made;
}

QRectF square() {
    const double side = 2.6 * plan().glow;
    return QRectF(plan().centre.x() - side / 2, plan().centre.y() - side / 2, side, side);
}

// The camera's picture under the lens, put back before each frame as a new camera frame would.
QImage& screen() {
    static QImage picture = [] {
        QImage made(1080, 1920, QImage::Format_ARGB32_Premultiplied);
        made.fill(QColor(90, 110, 130));
        return made;
    }();
    return picture;
}

template <typename PaintLens>
double run(PaintLens&& paintLens) {
    const QImage camera = screen().copy();
    QPainter p(&screen());
    double took = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = std::fmod(i * frameMs / ElectricHole::loopMs, 1.0);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(square().topLeft(), camera, square());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QElapsedTimer timer;
        timer.start();
        paintLens(p, t);
        took += timer.nsecsElapsed() / 1e6;
    }
    return took / frames;
}

void lensBlurred(benchmark::State& state) {
    for (auto _ : state) {
        HoleLayers layers;
        const HoleLayers::Shape shape{plan().cutout, plan().glow, plan().hasCutout};
        {
            QPainter p(&screen());
            QElapsedTimer timer;
            timer.start();
            layers.paint(p, square(), shape, 0);
            firstFrameMs = timer.nsecsElapsed() / 1e6;
        }
        const int before = layers.rebuilds();
        blurredMs = run([&](QPainter& p, double t) { layers.paint(p, square(), shape, t); });
        rebuildsInRun = layers.rebuilds() - before;
        state.SetIterationTime(blurredMs * frames / 1000);
    }
}
BENCHMARK(lensBlurred)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void lensUnblurred(benchmark::State& state) {
    for (auto _ : state) {
        unblurredMs = run([&](QPainter& p, double t) {
            unblurred::paint(p, square(), plan().cutout, plan().glow, plan().hasCutout, t);
        });
        state.SetIterationTime(unblurredMs * frames / 1000);
    }
}
BENCHMARK(lensUnblurred)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor: the lens's five layers, each drawn and blurred once beforehand by the lens itself,
// put on the screen each frame at an opacity that follows the clock: the compositing alone,
// which any lens of kept layers pays (the real one also draws and blurs the lightning afresh
// when its bolts change).
double keptLayersMs = 0;

void keptLayersComposited(benchmark::State& state) {
    using Layer = HoleLayers::Layer;
    const HoleLayers::Shape shape{plan().cutout, plan().glow, plan().hasCutout};
    HoleLayers layers;
    std::vector<QImage> pictures;
    for (Layer layer : {Layer::softGlow, Layer::innerGlow, Layer::streak, Layer::lightning, Layer::ring}) {
        QImage picture(square().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        layers.paintLayer(p, layer, QRectF(QPointF(0, 0), square().size()), shape, 0);
        p.end();
        pictures.push_back(picture);
    }
    for (auto _ : state) {
        keptLayersMs = run([&](QPainter& p, double t) {
            for (size_t i = 0; i < pictures.size(); ++i) {
                p.setOpacity(0.6 + 0.4 * std::sin(2 * std::numbers::pi * (t + 0.2 * double(i))));
                p.drawImage(square().topLeft(), pictures[i]);
            }
            p.setOpacity(1);
        });
        state.SetIterationTime(keptLayersMs * frames / 1000);
    }
}
BENCHMARK(keptLayersComposited)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    velto::offscreenUnlessDisplayed();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nlens frame at 1080x1920 (lens %.0f px; target <= 2 times and < 8 ms):\n", square().width());
    std::printf("layers drawn and blurred afresh in %d frames: %d (the lightning's bolts changing)\n", frames, rebuildsInRun);
    printRatio("blurred", blurredMs / 1e3, "its five layers kept and composited, without those redraws", keptLayersMs / 1e3);
    printRatio("blurred", blurredMs / 1e3, "the same lens unblurred (a control)", unblurredMs / 1e3);
    std::printf("first frame, every layer drawn and blurred: %.3f ms\n", firstFrameMs);
    if (blurredMs > 2 * unblurredMs || blurredMs >= 8) {
        std::printf("FAILED: a blurred lens frame costs %.3f ms\n", blurredMs);
        return 1;
    }
    return 0;
}
