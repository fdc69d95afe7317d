#pragma once
// The colours the notes page's saving card and the kinds of new notes are known by; the same in
// light and dark.
#include <QColor>

namespace velto::notes_colours {

inline const QColor amber{0xFF, 0xA0, 0x00};
inline const QColor saved{0x2E, 0x7D, 0x32};
inline const QColor list{0x43, 0xA0, 0x47};
inline const QColor sheet{0x1E, 0x88, 0xE5};
inline const QColor scan{0xF4, 0x51, 0x1E};
inline const QColor text{0x15, 0x65, 0xC0};
// The notes row of the Yourself page.
inline const QColor row{0xF9, 0xA8, 0x25};

}  // namespace velto::notes_colours
