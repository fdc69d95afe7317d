#pragma once
// The home bottom bar's own colours: its pink-to-violet band, the line above it and its ink in a
// light and a dark set, and the label under the magenta pill of the current place. The scheme
// holds none of these tints; the pill and the badges take the kit's action colours.
#include <QRgb>

namespace velto::bottomBarColours {

struct Set {
    QRgb bandStart, bandEnd, line, ink, selectedLabel;
};

inline constexpr Set light{.bandStart = 0xFFF6DBE6, .bandEnd = 0xFFE8DBF0, .line = 0xFFE3C4D6, .ink = 0xFF5E5866,
                           .selectedLabel = 0xFF8A1F86};
inline constexpr Set dark{.bandStart = 0xFF561A34, .bandEnd = 0xFF371B4A, .line = 0xFF5E3450, .ink = 0xFFC9C4CF,
                          .selectedLabel = 0xFFF3D6F7};

}  // namespace velto::bottomBarColours
