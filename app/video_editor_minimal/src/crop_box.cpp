/*
 * Hit-tests a press against a box kept in fractions of a picture, and turns a pixel drag into the
 * next box. Neither function stores anything: the caller keeps the grip and the last position, and
 * passes each returned box into the following call.
 */
#include "video_editor_minimal/src/crop_box.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <utility>

namespace velto {

std::optional<CropGrip> CropBox::gripAt(const QRectF& box, QPointF point, QSizeF size) {
    // Scaled to pixels first, because the reach and the margin are pixel distances and stay the
    // same on a small or a large picture.
    const QRectF pixels(QPointF(box.left() * size.width(), box.top() * size.height()),
                        QPointF(box.right() * size.width(), box.bottom() * size.height()));
    const std::array<std::pair<CropGrip, QPointF>, 4> corners{{{CropGrip::topLeft, pixels.topLeft()},
                                                               {CropGrip::topRight, pixels.topRight()},
                                                               {CropGrip::bottomLeft, pixels.bottomLeft()},
                                                               {CropGrip::bottomRight, pixels.bottomRight()}}};
    // Corners are tried before the body, so a press inside the box but within 36 pixels of a
    // corner sizes it. Where the reaches overlap on a small box, the first in this order wins.
    for (const auto& [grip, corner] : corners)
        if (QLineF(corner, point).length() <= cornerReach) return grip;
    if (pixels.adjusted(-moveMargin, -moveMargin, moveMargin, moveMargin).contains(point)) return CropGrip::move;
    return std::nullopt;
}

QRectF CropBox::dragged(const QRectF& box, CropGrip grip, QPointF delta, QSizeF size) {
    // A picture without an area gives no scale for the division below, so the box stays as it is.
    if (size.width() <= 0 || size.height() <= 0) return box;
    const double fx = delta.x() / size.width();
    const double fy = delta.y() / size.height();
    double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
    const double width = right - left, height = bottom - top;
    // std::clamp is undefined when low is above high. That can happen with a box already under the
    // minimum: right = 0.05 gives a high of -0.05, which is lifted to 0.
    const auto clamp = [](double value, double low, double high) { return std::clamp(value, low, std::max(low, high)); };
    const bool leftSide = grip == CropGrip::topLeft || grip == CropGrip::bottomLeft;
    const bool topSide = grip == CropGrip::topLeft || grip == CropGrip::topRight;
    if (grip == CropGrip::move) {
        // Clamping the origin against 1 - width keeps the size: left 0.1, width 0.8 and a drag of
        // 0.3 give 0.4, cut to 0.2, so right ends at 1.
        left = clamp(left + fx, 0, 1 - width);
        top = clamp(top + fy, 0, 1 - height);
        right = left + width;
        bottom = top + height;
    } else {
        // Just the gripped sides move; the opposite corner stays put and sets the limit, one
        // `smallest` away from it.
        if (leftSide) left = clamp(left + fx, 0, right - smallest);
        else right = clamp(right + fx, left + smallest, 1);
        if (topSide) top = clamp(top + fy, 0, bottom - smallest);
        else bottom = clamp(bottom + fy, top + smallest, 1);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

}  // namespace velto
