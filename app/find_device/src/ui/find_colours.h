#pragma once
// The find-device page's own colours, the same in light and dark: the amber ringing and
// session panels, the red listening panel, and a device pin, red while its place is at most an
// hour old and grey after, under its dark label.
#include <QColor>

namespace velto::find_colours {

inline const QColor amberBox{0xFFFFF8E1};
inline const QColor amberMark{0xFFE65100};  // deep orange
inline const QColor panelInk{0xFF1C1B1F};
inline const QColor panelMutedInk{0xFF49454F};
inline const QColor listenBox{0xFFFFEBEE};
inline const QColor listenMark{0xFFE53935};
inline const QColor pinFresh{0xFFD32F2F};
inline const QColor pinOld{0xFF757575};
inline const QColor pinLabel{0, 0, 0, 222};  // black at 87 %
inline const QColor pinInk{Qt::white};
inline const QColor captionBand{0, 0, 0, 138};  // black at 54 %

}  // namespace velto::find_colours
