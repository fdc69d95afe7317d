#pragma once
// The colours the chat lines draw the same in light and dark: the dark square of a video in a
// line before its first frame, and the ink of words marked as found; and how a line fades an ink.
#include <QColor>

namespace velto::line_colours {

inline const QColor videoTile{0x16, 0x16, 0x18};
// On the yellow of a found word.
inline const QColor markInk{0x00, 0x00, 0x00};

// The colour at the given opacity: the faded and washed forms of a line's inks.
inline QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// Part of the way from one colour to another, alpha included: 0 gives `from`, 1 gives `to`.
inline QColor mix(const QColor& from, const QColor& to, double share) {
    const auto between = [share](float a, float b) { return a + (b - a) * float(share); };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}

}  // namespace velto::line_colours
