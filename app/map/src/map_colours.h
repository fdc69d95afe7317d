#pragma once
// The map's own colours, the same in light and dark because they are drawn over the tiles: the
// credit plate, the member's position dot, the north needle and the red pin of a chosen spot.
#include <QColor>

namespace velto::map_colours {

inline const QColor plate{255, 255, 255, 179};  // white at 70 %
inline const QColor plateInk{0xFF1C1B1F};        // near-black
inline const QColor meDot{0xFF1E88E5};
inline const QColor meBorder{Qt::white};
inline const QColor shadow{0, 0, 0, 70};
inline const QColor needleNorth{0xFFD32F2F};
inline const QColor needleDot{Qt::white};
inline const QColor spotPin{0xFFD32F2F};

}  // namespace velto::map_colours
