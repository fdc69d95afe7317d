#pragma once
// The colours of the media editor's timeline and picture: each kind of track has a colour of
// its own, cut sections are red, and what is drawn on them is white; the picture sits on black,
// the busy layer dims the page and the crop dims what it leaves out. A timeline reads the
// same in light and dark, so these do not follow the theme.
#include <QColor>

namespace velto::mediaEditColours {

inline QColor photoLayer() { return QColor(0x9C, 0x27, 0xB0); }   // purple
inline QColor video() { return QColor(0x3F, 0x51, 0xB5); }        // indigo
inline QColor linkedSound() { return QColor(0x00, 0x96, 0x88); }  // teal
inline QColor sound() { return QColor(0xFF, 0x57, 0x22); }        // deep orange
inline QColor cut() { return QColor(0xF4, 0x43, 0x36); }          // red
inline QColor cutEdge() { return QColor(0xFF, 0x52, 0x52); }      // red accent
inline QColor mark() { return QColor(255, 255, 255); }
inline QColor backdrop() { return QColor(0, 0, 0); }
// Black at 54 %: the busy layer over the page, the outside of a crop and the crop bar.
inline QColor dimmed() { return QColor(0, 0, 0, 138); }
// White at 54 % and 70 %: the placeholder's icon and line, and the crop bar's text button.
inline QColor faintMark() { return QColor(255, 255, 255, 138); }
inline QColor softMark() { return QColor(255, 255, 255, 179); }
// Black at 45 %: the outline of a crop corner's dot.
inline QColor handleEdge() { return QColor(0, 0, 0, 115); }

}  // namespace velto::mediaEditColours
