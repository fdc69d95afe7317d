#pragma once
// The map's own colours, the same in light and dark because they are drawn over the tiles: the
// credit plate, the member's position dot, the north needle and the red pin of a chosen spot,
// and the friends map's pins.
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
// The friends map: the ring of a live pin and its label pills, a post pin's card and the badge of
// an unseen post, and the tints of the result list's live and post rows.
inline const QColor liveRing{0xFF00A152};
inline const QColor pinLabel{0, 0, 0, 184};  // black at 72 %
inline const QColor pinLabelInk{Qt::white};
inline const QColor postCard{Qt::white};
inline const QColor postCardInk{0xFF1A1A1A};
inline const QColor unseenPost{0xFFD32F2F};
inline const QColor badgeInk{Qt::white};
inline const QColor livePosts{0xFFB0279E};

}  // namespace velto::map_colours
