#pragma once
// The colours the chats list and the Yourself page know things by, the same in light and dark:
// the first word of a draft, the marks on colour swatches, and the rows of the Yourself page's
// threads.
#include <QColor>

namespace velto::chats_colours {

// "Draft:" before the words a chat's composer keeps.
inline const QColor draft{0xD3, 0x2F, 0x2F};

// The mark on a friend colour swatch (its check or its label): white on dark fills, black on
// light ones, whatever the theme.
inline const QColor markOnDark{0xFF, 0xFF, 0xFF};
inline const QColor markOnLight{0x00, 0x00, 0x00};

// The Yourself page's threads.
inline const QColor otherDevices{0x1E, 0x88, 0xE5};
inline const QColor locate{0x43, 0xA0, 0x47};
inline const QColor accountSecurity{0x5E, 0x35, 0xB1};
inline const QColor thisDevice{0x00, 0x89, 0x7B};
inline const QColor systemMessages{0x54, 0x6E, 0x7A};

}  // namespace velto::chats_colours
