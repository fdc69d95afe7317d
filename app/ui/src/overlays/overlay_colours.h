#pragma once
// What the kit lays over a page, a picture or the camera looks the same in light and dark: the
// hints tour's dimming and rings, the selfie frame's black strip, warm light and pink words, the
// hold loupe's lens and pill, and a select tick over a picture.
#include <QColor>

namespace velto::overlayColours {

// The hints tour: the page dimmed under it, the rings around controls and a chosen bubble's border.
inline const QColor hintsDimming{0, 0, 0, int(0.35 * 255)};
inline const QColor hintsRing{255, 255, 255, int(0.9 * 255)};
inline const QColor hintsBorder{Qt::white};

// The selfie frame: the strip behind the camera, the frame's first light and the words' gradient.
inline const QColor selfieStrip{Qt::black};
inline constexpr QRgb selfieLight = 0xFFF5D3A3;
inline constexpr QRgb selfieWords[3] = {0xFFFF66F5, 0xFFF53CEC, 0xFFC21CDA};

// The hold loupe: the shadow under a lens, the dimming inside it, its rim, and the hint pill.
inline const QColor loupeShadow{0, 0, 0, 40};
inline const QColor loupeShade{0, 0, 0, 18};
inline const QColor loupeRim{255, 255, 255, 220};
inline const QColor loupePill{20, 20, 20, 220};
inline const QColor loupeInk{Qt::white};

// A select tick that is not ticked, and the shadow that lifts it off the picture under it.
inline const QColor tickUnticked = QColor::fromRgbF(0, 0, 0, 0.38f);
inline const QColor tickShade{Qt::black};

}  // namespace velto::overlayColours
