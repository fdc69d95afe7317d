#pragma once
// The call screens' own colours beside the kit's fixed media ones (the black page and its white
// ink): that ink at the strengths the parts are drawn in, the red, indigo and green of the round
// buttons, the recording bar's and muted pills' reds, and the floating window's card.
#include <QColor>

namespace velto::callColours {

inline constexpr QRgb dimInk = 0xB3FFFFFF;       // white at 70 %
inline constexpr QRgb faintInk = 0x61FFFFFF;     // white at 38 %
inline constexpr QRgb roundOff = 0x3DFFFFFF;     // white at 24 %
inline constexpr QRgb roundDisabled = 0x1AFFFFFF;  // white at 10 %
inline constexpr QRgb controlsBox = 0x14FFFFFF;  // white at 8 %
inline constexpr QRgb controlsBoxOverVideo = 0x8C000000;  // black at 55 %
inline constexpr QRgb hangUp = 0xFFE53935;
inline constexpr QRgb message = 0xFF3F51B5;
inline constexpr QRgb accept = 0xFF43A047;
inline constexpr QRgb redDot = 0xFFB71C1C;
inline constexpr QRgb recordingBar = 0xFFD32F2F;
inline constexpr QRgb mutedPill = 0xB3000000;    // black at 70 %
inline constexpr QRgb mutedEdge = 0xFFB71C1C;
inline constexpr QRgb shadow = 0x8A000000;
// How the last call connected: direct (green, lighter on dark); through the server is the status fair.
inline constexpr QRgb routeDirect = 0xFF2E7D32;
inline constexpr QRgb routeDirectOnDark = 0xFF81C784;
// The floating call window: a magenta-purple to deep purple card, grey under a muted microphone.
inline constexpr QRgb floatTop = 0xFF8E24AA;
inline constexpr QRgb floatBottom = 0xFF311B92;
inline constexpr QRgb roundMuted = 0xFF757575;
inline constexpr QRgb handle = 0x99000000;  // the control drawer's handle: black at 60 %

}  // namespace velto::callColours
