/*
 * Fits the canvas into its space, finds the overlay under a point and moves overlays in fractions
 * of the canvas, so their places hold at any canvas size.
 */
#include "create/src/create_studio_canvas.h"

#include "create/src/create_frame_paint.h"

#include <algorithm>

namespace velto {

QSizeF createCanvasSize(QSizeF space, CreateShape shape) {
    const double ratio = aspect(shape);
    // With a ratio of 0.5, a 400 by 600 space would need height 800, so the canvas becomes 300 by
    // 600.
    const double height = space.width() / ratio;
    if (height <= space.height()) return {space.width(), height};
    return {space.height() * ratio, space.height()};
}

std::optional<int> createOverlayHit(QSizeF canvas, const std::vector<CreateOverlay>& shown, QPointF point, double margin) {
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        const QRectF box = createOverlayRect(canvas, shown[i]).adjusted(-margin, -margin, margin, margin);
        if (box.contains(point)) return i;
    }
    return std::nullopt;
}

void createMoveOverlay(CreateOverlay& overlay, QPointF distance, QSizeF canvas) {
    // An empty canvas would mean dividing by zero below.
    if (canvas.isEmpty()) return;
    using createCanvas::edge;
    // On a canvas 300 wide, a drag of 30 adds 0.1.
    overlay.x = std::clamp(overlay.x + distance.x() / canvas.width(), edge, 1 - edge);
    overlay.y = std::clamp(overlay.y + distance.y() / canvas.height(), edge, 1 - edge);
}

}  // namespace velto
