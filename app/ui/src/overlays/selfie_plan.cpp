/*
 * Turns a screen size, its safe area and the display features into the measurements by which the
 * selfie frame is painted and laid out. The first feature that passes for a small, roughly round
 * hole near the middle of the top, left or right edge sets the edge and the lens; without one the
 * lens goes to the top middle. The sizes build on one another: the lens radius gives the glow, the
 * glow helps to set the band, and the band gives the word size and the inset on the camera's edge.
 */
#include "ui/src/overlays/selfie_plan.h"
#include <algorithm>
#include <optional>

namespace velto {

namespace {

// The frame's width on the sides away from the camera.
constexpr double frameWidth = 12;

struct Cutout {
    QPointF centre;
    double radius;
    SelfiePlan::Edge edge;
};

std::optional<Cutout> cutoutOf(const DisplayFeature& f, QSizeF screen) {
    const double w = screen.width(), h = screen.height();
    if (f.type != DisplayFeature::Type::cutout || f.bounds.width() <= 0 || f.bounds.height() <= 0) return std::nullopt;
    const double longer = std::max(f.bounds.width(), f.bounds.height());
    const double shorter = std::min(f.bounds.width(), f.bounds.height());
    // A hole 30 by 20 passes with radius 10; one 40 by 20 is longer than 1.6 times 20 and is
    // dropped.
    if (longer > 1.6 * shorter) return std::nullopt;
    const double radius = shorter / 2;
    if (radius < 2 || radius > 28) return std::nullopt;
    const QPointF c = f.bounds.center();
    if (c.x() < 0 || c.x() > w || c.y() < 0 || c.y() > h) return std::nullopt;
    const double top = c.y(), left = c.x(), right = w - c.x(), bottom = h - c.y();
    // std::min returns one of these very values, so the equality tests below are exact.
    const double nearest = std::min({top, left, right, bottom});
    if (nearest == top && std::abs(c.x() - w / 2) <= 0.12 * w) return Cutout{c, radius, SelfiePlan::Edge::top};
    if (nearest == left && std::abs(c.y() - h / 2) <= 0.12 * h) return Cutout{c, radius, SelfiePlan::Edge::left};
    if (nearest == right && std::abs(c.y() - h / 2) <= 0.12 * h) return Cutout{c, radius, SelfiePlan::Edge::right};
    return std::nullopt;
}

}  // namespace

SelfiePlan SelfiePlan::make(QSizeF screen, QMarginsF safe, const std::vector<DisplayFeature>& features,
                            QString fontFamily) {
    std::optional<Cutout> found;
    for (const DisplayFeature& f : features)
        if ((found = cutoutOf(f, screen))) break;
    SelfiePlan plan;
    plan.fontFamily = std::move(fontFamily);
    plan.edge = found ? found->edge : Edge::top;
    plan.cutout = found ? found->radius : 7;
    plan.hasCutout = found.has_value();
    const double sideInset = plan.edge == Edge::top ? safe.top() : plan.edge == Edge::left ? safe.left() : safe.right();
    double fromEdge = 0;
    if (!found) {
        fromEdge = std::max(56.0, sideInset + 18) / 2;
        plan.centre = QPointF(screen.width() / 2, fromEdge);
    } else {
        plan.centre = found->centre;
        fromEdge = plan.edge == Edge::top ? found->centre.y()
                   : plan.edge == Edge::left ? found->centre.x()
                                             : screen.width() - found->centre.x();
    }
    plan.glow = std::max(3.2 * plan.cutout, 18.0);
    // Without a cut-out and with a top inset of 24, the lens centre is 28 from the edge and the
    // glow 22.4, so the band is 28 + 22.4 + 6 = 56.4.
    plan.band = std::max({56.0, sideInset + 18, fromEdge + plan.glow + 6});
    plan.wordSize = std::clamp(0.42 * plan.band, 13.0, 26.0);
    plan.blackBar = plan.edge == Edge::top
                        ? std::max({safe.top(), plan.centre.y() + 0.6 * plan.wordSize, plan.centre.y() + plan.cutout + 4})
                        : safe.top();
    plan.insets = QMarginsF(frameWidth, frameWidth, frameWidth, frameWidth);
    if (plan.edge == Edge::top) plan.insets.setTop(plan.band);
    else if (plan.edge == Edge::left) plan.insets.setLeft(plan.band);
    else plan.insets.setRight(plan.band);
    return plan;
}

}  // namespace velto
