#pragma once
// The colours the chat lines draw the same in light and dark: the dark square of a video in a
// line before its first frame, and the ink of words marked as found.
#include <QColor>

namespace velto::line_colours {

inline const QColor videoTile{0x16, 0x16, 0x18};
// On the yellow of a found word.
inline const QColor markInk{0x00, 0x00, 0x00};

}  // namespace velto::line_colours
