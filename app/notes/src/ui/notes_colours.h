#pragma once
// The colours the notes page's saving card, the kinds of new notes and the sharing roles are
// known by; the same in light and dark.
#include <QColor>

namespace velto::notes_colours {

inline const QColor amber{0xFF, 0xA0, 0x00};
inline const QColor saved{0x2E, 0x7D, 0x32};
inline const QColor list{0x43, 0xA0, 0x47};
inline const QColor sheet{0x1E, 0x88, 0xE5};
inline const QColor scan{0xF4, 0x51, 0x1E};
inline const QColor text{0x15, 0x65, 0xC0};
// Sharing: a viewer, an editor, and stopping a share.
inline const QColor viewer{0x1E, 0x88, 0xE5};
inline const QColor editor{0x43, 0xA0, 0x47};
inline const QColor stop{0xD3, 0x2F, 0x2F};
// The notes row of the Yourself page.
inline const QColor row{0xF9, 0xA8, 0x25};

}  // namespace velto::notes_colours
