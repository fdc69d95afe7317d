#pragma once
// The posts' fixed colours. The scroll feed draws its posts over pictures or a friend's colour,
// so its shades and inks are the same in light and dark: white words on darkening bands, dark
// round buttons; the posts page's menu rows keep the colours they are known by.
#include <QColor>

namespace velto::posts_colours {

// A sender without a friend's colour.
inline const QColor fallback{0xB0, 0x27, 0x9E};
inline const QColor ink{255, 255, 255};
inline const QColor dimmedInk{255, 255, 255, 178};  // 70 %
inline const QColor clear{0, 0, 0, 0};
inline const QColor topShade{0, 0, 0, 140};     // 55 %
inline const QColor bottomShade{0, 0, 0, 178};  // 70 %
inline const QColor counterBackdrop{0, 0, 0, 140};
inline const QColor circle{0, 0, 0, 97};          // 38 %
inline const QColor captionShadow{0, 0, 0, 138};  // 54 %
inline const QColor washDark{0, 0, 0};
// The menu rows of another's post: saving is known by the posts' magenta, reporting by red.
inline const QColor save{0xB0, 0x27, 0x9E};
inline const QColor report{0xD3, 0x2F, 0x2F};
inline const QColor palettes{0xB0, 0x27, 0x9E};
inline const QColor rename{0x5C, 0x6B, 0xC0};

}  // namespace velto::posts_colours
