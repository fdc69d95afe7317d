#pragma once
// Where the hints tour puts its callouts: each hint's bubble beside its control without covering
// another bubble or its own control, the leftovers (hints that found no room) numbered in a box
// at the bottom, and the text sizes tried from large to small until the fewest are left over.
// Plain geometry: texts are measured through a function the tour gives.
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct Hint {
    QString text;
    QRectF rect;  // the control's place, clipped to the screen
    bool operator==(const Hint&) const = default;
};

enum class HintSide { above, below, left, right };

struct PlacedHint {
    std::optional<QRectF> bubble;  // none: a leftover
    QRectF target;
    HintSide side = HintSide::above;
};

struct HintsLayout {
    std::vector<PlacedHint> placed;  // one per hint, in hint order
    std::optional<QRectF> leftoverBox;
    double bubbleSize = 16;  // the font sizes of the bubbles and of the box's lines
    double listSize = 14;
    // The indexes of the hints without a bubble, in hint order.
    std::vector<int> leftovers() const;
};

// Measures a text laid out for a bubble: its box at most `width` wide (unbounded: none).
using MeasureText = std::function<QSizeF(const QString& text, std::optional<double> width)>;

struct HintsRoom {
    QSizeF size;           // the overlay's size
    double topInset = 0;   // the page's safe-area insets
    double bottomInset = 0;
};

// One layout at fixed text sizes; `bubble` and `list` measure with the two styles.
HintsLayout layoutHints(const std::vector<Hint>& hints, const HintsRoom& room, const MeasureText& bubble,
                        const MeasureText& list);

// The text sizes the tour tries, and the layout that stands: the first with no leftover, else
// the one with the fewest. `measureAt(size)` measures at a font size.
HintsLayout layoutAtTextSizes(const std::vector<Hint>& hints, const HintsRoom& room, double bubbleBase,
                              double listBase, const std::function<MeasureText(double size)>& measureAt);

// Measures as a bubble does: centred, at most three lines, 12 px of padding left and right and
// 6 px at top and bottom, whole pixels.
QSizeF measureBubbleText(const QString& text, const QFont& font, std::optional<double> width);

}  // namespace velto
