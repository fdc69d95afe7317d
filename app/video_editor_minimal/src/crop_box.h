#pragma once
// The crop page's box over the preview: which grip a press takes (a corner within reach, the
// box itself a little beyond its edges, or nothing) and how a drag of that grip moves the box,
// which never leaves the picture and never gets narrower or lower than a tenth of it. The box
// is in fractions of the picture (left, top, right, bottom); presses and drags in pixels.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace velto {

enum class CropGrip { move, topLeft, topRight, bottomLeft, bottomRight };

struct CropBox {
    static constexpr double cornerReach = 36;
    static constexpr double moveMargin = 8;
    static constexpr double smallest = 0.1;

    // The box a crop page starts from without a crop.
    static QRectF initial() { return QRectF(QPointF(0.1, 0.1), QPointF(0.9, 0.9)); }

    // The grip a press at `point` takes on a picture of `size`; none outside the box's reach.
    static std::optional<CropGrip> gripAt(const QRectF& box, QPointF point, QSizeF size);
    // The box after dragging `grip` by `delta` pixels on a picture of `size`.
    static QRectF dragged(const QRectF& box, CropGrip grip, QPointF delta, QSizeF size);
};

}  // namespace velto
