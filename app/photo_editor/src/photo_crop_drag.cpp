/*
 * Remembers the frame and the point at a press and works out a new frame for each later position.
 * moved changes no state and starts from the pressed frame every time, so drag steps do not add up
 * rounding. It takes bounds to begin at 0, 0.
 */
#include "photo_editor/src/photo_crop_drag.h"

#include <algorithm>
#include <cmath>

namespace velto {

void PhotoCropDrag::press(QPointF turned, const QRectF& crop, double reach) {
    atPress_ = crop;
    pressedAt_ = turned;
    const QPointF corners[4] = {crop.topLeft(), crop.topRight(), crop.bottomRight(), crop.bottomLeft()};
    handle_ = -1;
    for (int i = 0; i < 4; ++i) {
        const QPointF off = turned - corners[i];
        if (std::hypot(off.x(), off.y()) <= reach) handle_ = i;
    }
    // Corners go first, since a press near one often lies inside the frame too.
    if (handle_ < 0 && crop.contains(turned)) handle_ = wholeFrame;
}

std::optional<QRectF> PhotoCropDrag::moved(QPointF turned, const QRectF& bounds, std::optional<double> keepRatio,
                                           double least) const {
    if (handle_ < 0) return std::nullopt;
    QRectF crop = atPress_;
    if (handle_ == wholeFrame) {
        crop.translate(turned - pressedAt_);
        // The frame must fit in the bounds, as clamp needs its upper limit to be no less than 0.
        crop.moveLeft(std::clamp(crop.left(), 0.0, bounds.width() - crop.width()));
        crop.moveTop(std::clamp(crop.top(), 0.0, bounds.height() - crop.height()));
    } else {
        const QPointF corners[4] = {crop.topLeft(), crop.topRight(), crop.bottomRight(), crop.bottomLeft()};
        // Two steps round the corners is the opposite one: top right, 1, gives bottom left, 3.
        const QPointF fixed = corners[(handle_ + 2) % 4];
        QPointF moving(std::clamp(turned.x(), 0.0, bounds.width()), std::clamp(turned.y(), 0.0, bounds.height()));
        if (keepRatio) {
            const double w = std::abs(moving.x() - fixed.x());
            const double h = w / *keepRatio;
            moving.setY(fixed.y() + (moving.y() >= fixed.y() ? h : -h));
        }
        // Dragging past the fixed corner gives negative sides, which normalized turns round.
        crop = QRectF(fixed, moving).normalized().intersected(bounds);
        if (crop.width() < least || crop.height() < least) return std::nullopt;
    }
    return QRectF(crop.x() / bounds.width(), crop.y() / bounds.height(), crop.width() / bounds.width(),
                  crop.height() / bounds.height());
}

}  // namespace velto
