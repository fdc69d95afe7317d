#pragma once
// The geometry of the studio's canvas: its size in the space it is given, which overlay a
// point lands on, and how a drag moves an overlay.
#include "create/src/create_kinds.h"
#include "create/src/create_overlay.h"

#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace velto {

namespace createCanvas {
// How far outside its box a drag may start and still take an overlay.
inline constexpr double dragMargin = 12;
// How near the frame's edges a dragged overlay's centre may come, as a fraction.
inline constexpr double edge = 0.02;
}  // namespace createCanvas

// As wide as the space when that fits its height, else as high as the space.
QSizeF createCanvasSize(QSizeF space, CreateShape shape);

// The index of the top-most overlay (the last in the list) whose box, grown by `margin` on every
// side, holds the point.
std::optional<int> createOverlayHit(QSizeF canvas, const std::vector<CreateOverlay>& shown, QPointF point,
                                    double margin = 0);

// Moves the overlay's centre by the distance on a canvas of that size, kept off the edges.
void createMoveOverlay(CreateOverlay& overlay, QPointF distance, QSizeF canvas);

}  // namespace velto
