#pragma once
// What the selfie frame paints for a screen: the band on the camera's edge, the black strip at
// the top, the lens over the display's cut-out (or at the top middle when the display reports
// none), the size of the product words beside it, and how far the page's window stands in.
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace velto {

// A feature of the display as the platform reports it.
struct DisplayFeature {
    enum class Type { cutout, fold, hinge };
    Type type = Type::cutout;
    QRectF bounds;
};

struct SelfiePlan {
    enum class Edge { top, left, right };
    double glow = 0;       // r
    double band = 0;       // the frame's thickness on the camera's edge
    double blackBar = 0;   // the height of the black strip at the top
    QMarginsF insets;      // of the inner window from the screen's edges
    QPointF centre;        // of the lens
    double cutout = 0;     // c
    bool hasCutout = false;
    Edge edge = Edge::top;
    double wordSize = 13;
    QString fontFamily;

    // The lens's own radius: a little inside a real cut-out, the whole default hole otherwise.
    double lensRadius() const { return hasCutout ? 0.8 * cutout : cutout; }
    bool operator==(const SelfiePlan&) const = default;

    static SelfiePlan make(QSizeF screen, QMarginsF safeArea, const std::vector<DisplayFeature>& features,
                           QString fontFamily = {});
};

}  // namespace velto
