#pragma once
// The camera page's own colours beside the kit's fixed media ones (black page, white ink in
// either mode): the red recording mark, the amber of a lit light, and the dark pills its
// controls sit on over the picture.
#include <QColor>

namespace velto::cameraColours {

inline constexpr QRgb mutedInk = 0x8AFFFFFF;      // white at 54 %
inline constexpr QRgb trackRest = 0x61FFFFFF;     // white at 38 %
inline constexpr QRgb amber = 0xFFFFB300;
inline constexpr QRgb record = 0xFFE53935;
inline constexpr QRgb pillLit = 0x59303030;       // 35 %
inline constexpr QRgb pillDark = 0xB3303030;      // 70 %
inline constexpr QRgb recordingPill = 0x8A000000; // black at 54 %

}  // namespace velto::cameraColours
