#pragma once
// The colours the simple video editor draws over and around the video itself: white marks and
// text on the black of a video, its dimmed parts and the shadow of words laid over it. A video
// looks the same in light and dark, so these do not follow the theme.
#include <QColor>

namespace velto::videoEditColours {

inline QColor backdrop() { return QColor(0, 0, 0); }
inline QColor mark() { return QColor(255, 255, 255); }
inline QColor markWithAlpha(int alpha) { return QColor(255, 255, 255, alpha); }
// Black at 54 %: the outside of the crop box and the play button's round.
inline QColor dimmed() { return QColor(0, 0, 0, 138); }
inline QColor wordsShadow() { return QColor(0, 0, 0, 50); }

}  // namespace velto::videoEditColours
