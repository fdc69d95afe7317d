#pragma once
// The camera page's own colours: it is black in either mode, its shutter white with a red
// recording mark, its controls sit on dark pills over the picture, and its stop question has a
// red and a green answer.
#include <QColor>

namespace velto::cameraColours {

inline constexpr QRgb page = 0xFF000000;
inline constexpr QRgb ink = 0xFFFFFFFF;
inline constexpr QRgb mutedInk = 0x8AFFFFFF;      // white at 54 %
inline constexpr QRgb trackRest = 0x61FFFFFF;     // white at 38 %
inline constexpr QRgb amber = 0xFFFFB300;
inline constexpr QRgb record = 0xFFE53935;
inline constexpr QRgb pillLit = 0x59303030;       // 35 %
inline constexpr QRgb pillDark = 0xB3303030;      // 70 %
inline constexpr QRgb recordingPill = 0x8A000000; // black at 54 %
inline constexpr QRgb discard = 0xFFD32F2F;
inline constexpr QRgb save = 0xFF2E7D32;

}  // namespace velto::cameraColours
