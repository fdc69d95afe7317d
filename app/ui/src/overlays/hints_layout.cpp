/*
 * Works out the callout geometry without touching a widget. layoutAtTextSizes runs layoutHints at
 * up to four sizes; each run takes the hints in order, scores the places candidatesFor offers and
 * keeps the cheapest free one. A place once taken is not reconsidered for a later hint, so hint
 * order decides who gets it. The leftover box comes last and may push out bubbles already placed.
 */
#include "ui/src/overlays/hints_layout.h"
#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace velto {

namespace {

constexpr double gapToTarget = 10;
constexpr double edge = 8;
constexpr double maxBubbleWidth = 260;
constexpr int boxLines = 8;

double overlapArea(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.isValid() ? both.width() * both.height() : 0;
}

struct Candidate {
    QRectF rect;
    HintSide side;
    double cost;
};

// Rows go outward from the target in steps of h + 4: with the target's top at 300 and h 40, the
// tops above are 250, 206, 162 and 118. A row that leaves the vertical limits is dropped, not
// moved, so the result may be empty.
std::vector<Candidate> candidatesFor(const QRectF& target, QSizeF bubble, const HintsRoom& room, double topLimit,
                                     double bottomLimit) {
    const double w = bubble.width(), h = bubble.height(), width = room.size.width();
    const double centred = target.center().x() - w / 2;
    const double s = w / 2 + 8;
    const double choices[] = {centred, centred - s, centred + s, centred - 2 * s, centred + 2 * s, centred - 3 * s,
                              centred + 3 * s};
    std::vector<Candidate> out;
    for (int k = 0; k < 4; ++k) {
        for (HintSide side : {HintSide::above, HintSide::below}) {
            const double top = side == HintSide::above ? target.top() - gapToTarget - h - k * (h + 4)
                                                       : target.bottom() + gapToTarget + k * (h + 4);
            if (top < topLimit || top + h > bottomLimit) continue;
            for (double x : choices) {
                // The inner max keeps the upper bound from falling below `edge`, which std::clamp
                // requires.
                const double left = std::clamp(x, edge, std::max(width - edge - w, edge));
                // One row further costs 0.6, below costs 0.2 more than above, and a sideways shift
                // 0.001 per px, measured before clamping.
                const double cost = 0.6 * k + (side == HintSide::below ? 0.2 : 0) + std::abs(x - centred) / 1000;
                out.push_back({QRectF(left, top, w, h), side, cost});
            }
        }
        if (k != 0) continue;
        // Beside the target one height is tried, centred on it and slid into the limits; a bubble
        // taller than the limits ends at topLimit and fails fitsDown. The cost of 0.4 ranks it
        // behind centred below (0.2) and ahead of the second row (0.6).
        const double top = std::clamp(target.center().y() - h / 2, topLimit, std::max(topLimit, bottomLimit - h));
        const bool fitsDown = top + h <= bottomLimit;
        const double leftEdge = target.left() - gapToTarget - w;
        if (leftEdge >= edge && fitsDown) out.push_back({QRectF(leftEdge, top, w, h), HintSide::left, 0.4});
        const double rightEdge = target.right() + gapToTarget;
        if (rightEdge + w <= width - edge && fitsDown) out.push_back({QRectF(rightEdge, top, w, h), HintSide::right, 0.4});
    }
    return out;
}

// The leftover box for n leftovers: the first eight lines and an "and n more" line.
QRectF boxFor(int leftovers, double lineHeight, const HintsRoom& room, double bottomLimit) {
    // Twelve leftovers at a line height of 20 give nine lines and a box 196 high.
    const int lines = leftovers > boxLines ? boxLines + 1 : leftovers;
    const double width = std::min(room.size.width() - 32, 420.0);
    const double height = lines * lineHeight + 16;
    return QRectF((room.size.width() - width) / 2, bottomLimit - 8 - height, width, height);
}

}  // namespace

std::vector<int> HintsLayout::leftovers() const {
    std::vector<int> out;
    for (size_t i = 0; i < placed.size(); ++i)
        if (!placed[i].bubble) out.push_back(int(i));
    return out;
}

HintsLayout layoutHints(const std::vector<Hint>& hints, const HintsRoom& room, const MeasureText& bubble,
                        const MeasureText& list) {
    const double widest = std::min(room.size.width() - 16, maxBubbleWidth);
    const double topLimit = room.topInset + 4;
    const double bottomLimit = room.size.height() - room.bottomInset - 64;
    HintsLayout layout;
    std::vector<QRectF> taken;
    for (size_t i = 0; i < hints.size(); ++i) {
        const QRectF target = hints[i].rect;
        const QSizeF size = bubble(hints[i].text, widest);
        std::optional<Candidate> best;
        for (Candidate c : candidatesFor(target, size, room, topLimit, bottomLimit)) {
            bool blocked = overlapArea(c.rect, target) > 0;
            for (const QRectF& other : taken) blocked = blocked || overlapArea(c.rect, other) > 0;
            if (blocked) continue;
            // Covering another hint's control is allowed but dear: 500 square px add 5, while the
            // farthest row costs 1.8.
            for (size_t j = 0; j < hints.size(); ++j)
                if (j != i) c.cost += overlapArea(c.rect, hints[j].rect) / 100;
            if (!best || c.cost < best->cost) best = c;
            // Centred above costs 0, so a hint with free space there stops at its first candidate.
            if (c.cost < 0.05) break;
        }
        PlacedHint placed{std::nullopt, target, HintSide::above};
        if (best) {
            placed.bubble = best->rect;
            placed.side = best->side;
            taken.push_back(best->rect);
        }
        layout.placed.push_back(placed);
    }
    const double lineHeight = list("Hg", std::nullopt).height();
    // Bubbles under the box become leftovers too, which may make the box taller.
    for (;;) {
        // Each further pass follows the loss of at least one bubble, so the loop ends. The places
        // freed are not offered to other hints.
        const int n = int(layout.leftovers().size());
        if (n == 0) {
            layout.leftoverBox.reset();
            break;
        }
        const QRectF box = boxFor(n, lineHeight, room, bottomLimit);
        layout.leftoverBox = box;
        bool tookAway = false;
        for (PlacedHint& p : layout.placed) {
            if (p.bubble && overlapArea(*p.bubble, box) > 0) {
                p.bubble.reset();
                tookAway = true;
            }
        }
        if (!tookAway) break;
    }
    return layout;
}

HintsLayout layoutAtTextSizes(const std::vector<Hint>& hints, const HintsRoom& room, double bubbleBase,
                              double listBase, const std::function<MeasureText(double size)>& measureAt) {
    std::optional<HintsLayout> standing;
    for (double factor : {1.0, 0.9, 0.8, 0.7}) {
        // Bases of 16 and 14 give bubbles of 16, 14.4, 12.8 and 11.2, but list lines of 14, 12.6,
        // 11.9 and 11.9, as the list stops shrinking at 0.85.
        const double bubbleSize = bubbleBase * factor, listSize = listBase * std::max(factor, 0.85);
        HintsLayout layout = layoutHints(hints, room, measureAt(bubbleSize), measureAt(listSize));
        layout.bubbleSize = bubbleSize;
        layout.listSize = listSize;
        // Strictly fewer, so on a tie the larger text stands. The first pass always fills
        // `standing`, which the final dereference relies on.
        if (!standing || layout.leftovers().size() < standing->leftovers().size()) standing = layout;
        if (layout.leftovers().empty()) break;
    }
    return *standing;
}

QSizeF measureBubbleText(const QString& text, const QFont& font, std::optional<double> width) {
    const QFontMetricsF metrics(font);
    const double limit = width ? std::max(0.0, *width - 24) : 1e6;
    QTextLayout lines(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    double textWidth = 0, textHeight = 0;
    for (int n = 0; n < 3; ++n) {
        QTextLine line = lines.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(limit);
        textWidth = std::max(textWidth, line.naturalTextWidth());
        textHeight += line.height();
    }
    lines.endLayout();
    const double boxWidth = std::ceil(textWidth) + 24;
    // Rounding up can pass the allowed width: at 200.5 a text 176.2 wide gives 177 + 24 = 201,
    // which the min brings back to 200.5.
    return QSizeF(width ? std::min(*width, boxWidth) : boxWidth, std::ceil(textHeight) + 12);
}

}  // namespace velto
