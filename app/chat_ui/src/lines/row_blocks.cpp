/*
 * Blocks are measured when they are made and drawn later: each maker works out a size at once and
 * returns a closure that appends pieces, and for a button a touch area, to a RowLayout once a box
 * is known. A column stacks such blocks, reports its total size so that the caller can choose a
 * box, and then hands each block its part of that box. The closures hold copies of what they need,
 * so a block can outlive the arguments it was made from. Pieces are appended in drawing order,
 * backgrounds before what stands on them.
 */
#include "chat_ui/src/lines/row_blocks.h"

#include <algorithm>

#include "chat_ui/src/lines/row_words.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace velto {

// The larger of the block's own gap and the one set by gap() wins; they are not summed, so gap(4)
// before a block asking for 6 leaves 6. The first block gets no gap, and a gap set before it is
// used up all the same.
void RowColumn::add(RowBlock block) {
    block.gapBefore = blocks_.empty() ? 0 : std::max(block.gapBefore, nextGap_);
    nextGap_ = 0;
    blocks_.push_back(std::move(block));
}

// Widest block by summed heights and gaps: 40 by 20 and 60 by 10 with a gap of 4 give 60 by 34. An
// empty column is 0 by 0.
QSizeF RowColumn::size() const {
    double width = 0;
    double height = 0;
    for (const RowBlock& block : blocks_) {
        width = std::max(width, block.size.width());
        height += block.gapBefore + block.size.height();
    }
    return {width, height};
}

// Walks the blocks with the same gaps and heights as size(), so a box of that height is filled
// exactly. The box's height is not consulted; a shorter box is overrun at the bottom.
void RowColumn::place(RowLayout& layout, const QRectF& box) const {
    double y = box.top();
    for (const RowBlock& block : blocks_) {
        y += block.gapBefore;
        // A block keeps its own width unless it stretches, but never gets more than the box has.
        const double width = block.stretch ? box.width() : std::min(block.size.width(), box.width());
        block.place(layout, QRectF(box.left(), y, width, block.size.height()));
        y += block.size.height();
    }
}

// The column is copied into the closure, so blocks added to this one afterwards change neither the
// size given here nor what is placed. The copied blocks' closures share their measured text
// layouts.
RowBlock RowColumn::asBlock() const {
    const RowColumn copy = *this;
    return RowBlock{size(), 0, false, [copy](RowLayout& layout, const QRectF& box) { copy.place(layout, box); }};
}

RowPiece boxPiece(const QRectF& rect, const QColor& fill, double radius) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::box;
    piece.rect = rect;
    piece.fill = fill;
    piece.radii = {radius, radius, radius, radius};
    return piece;
}

RowPiece wordsPiece(const QRectF& rect, const QString& text, const QFont& font, const QColor& ink, int maxLines) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::words;
    piece.rect = rect;
    piece.text = text;
    piece.font = font;
    piece.ink = ink;
    piece.maxLines = maxLines;
    return piece;
}

RowPiece iconPiece(const QRectF& rect, const QString& name, const QColor& colour) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::icon;
    piece.rect = rect;
    piece.text = name;
    piece.ink = colour;
    return piece;
}

// Words that are not left-aligned stretch to the column's width, since in a box only as wide as
// themselves there would be no room to align them in. Only left-aligned words ask for the measured
// text layout and hand it to the piece for reuse.
RowBlock wordsBlock(const QString& text, const QFont& font, const QColor& ink, double maxWidth, int maxLines,
                    std::vector<bubble_words::Mark> marks, Qt::Alignment align) {
    std::shared_ptr<QTextLayout> measured;
    const QSizeF size = wordsSize(text, font, maxWidth, maxLines, marks, align == Qt::AlignLeft ? &measured : nullptr);
    return RowBlock{size, 0, align != Qt::AlignLeft,
                    [=](RowLayout& layout, const QRectF& box) {
                        RowPiece piece = wordsPiece(box, text, font, ink, maxLines);
                        piece.marks = marks;
                        piece.align = align;
                        // A box narrower than the words were measured in breaks them differently.
                        if (box.width() >= size.width()) piece.laidOut = measured;
                        layout.pieces.push_back(std::move(piece));
                    }};
}

RowBlock iconWordsBlock(const QString& icon, double iconSize, const QString& text, const QFont& font, const QColor& ink,
                        double maxWidth, std::optional<QColor> iconColour) {
    const double gap = 4;
    // The words get what the icon and the gap leave, and at least 1 when maxWidth is smaller than
    // both: with a 22 wide icon and maxWidth 200 they wrap at 174.
    const QSizeF words = wordsSize(text, font, std::max(1.0, maxWidth - iconSize - gap));
    const QSizeF size(iconSize + gap + words.width(), std::max(iconSize, words.height()));
    return RowBlock{size, 0, false, [=](RowLayout& layout, const QRectF& box) {
                        layout.pieces.push_back(iconPiece(QRectF(box.left(), box.top(), iconSize, iconSize), icon, iconColour.value_or(ink)));
                        const QRectF wordsBox(box.left() + iconSize + gap, box.top(), box.width() - iconSize - gap,
                                              words.height());
                        layout.pieces.push_back(wordsPiece(wordsBox, text, font, ink));
                    }};
}

// The width is 10 of padding on each side, the label, and 18 for an icon with 6 after it: a 50
// wide label takes 94 with an icon and 70 without. The height is fixed at 36. The caller's touch
// area supplies the action and ids; its rectangle is replaced on placing.
RowBlock buttonBlock(const QString& label, const QString& icon, const QFont& font, const QColor& ink,
                     std::optional<QColor> fill, HitArea hit) {
    const double iconSize = icon.isEmpty() ? 0 : 18;
    const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(label));
    const QSizeF size(10 + iconSize + (icon.isEmpty() ? 0 : 6) + textWidth + 10, 36);
    return RowBlock{size, 0, false, [=](RowLayout& layout, const QRectF& box) {
                        if (fill) layout.pieces.push_back(boxPiece(box, *fill, box.height() / 2));
                        double x = box.left() + 10;
                        if (!icon.isEmpty()) {
                            layout.pieces.push_back(iconPiece(QRectF(x, box.center().y() - 9, 18, 18), icon, ink));
                            x += 24;
                        }
                        // One unit wider than the measured label, as slack for the single line it
                        // has to fit on.
                        RowPiece words = wordsPiece(QRectF(x, box.top(), textWidth + 1, box.height()), label, font, ink, 1);
                        words.align = Qt::AlignLeft | Qt::AlignVCenter;
                        layout.pieces.push_back(std::move(words));
                        // Copied because the closure's captures are const, and the block can be
                        // placed more than once.
                        HitArea area = hit;
                        area.rect = box;
                        layout.hits.push_back(std::move(area));
                    }};
}

RowBlock flowBlock(std::vector<RowBlock> blocks, double spacing, double maxWidth) {
    // Positions relative to the block's top left.
    std::vector<QPointF> at;
    double x = 0, y = 0, lineHeight = 0, width = 0;
    for (const RowBlock& block : blocks) {
        // A block at the start of a line is never wrapped, so one wider than maxWidth stays there
        // and makes the whole flow wider. Three blocks 40 wide with spacing 8 in 100: the third
        // would end at 136, so it starts a new line.
        if (x > 0 && x + block.size.width() > maxWidth) {
            x = 0;
            y += lineHeight + spacing / 2;
            lineHeight = 0;
        }
        at.emplace_back(x, y);
        x += block.size.width() + spacing;
        lineHeight = std::max(lineHeight, block.size.height());
        // x already includes the spacing after this block, which does not count towards the width.
        width = std::max(width, x - spacing);
    }
    const QSizeF size(width, y + lineHeight);
    return RowBlock{size, 0, false, [blocks, at](RowLayout& layout, const QRectF& box) {
                        for (size_t i = 0; i < blocks.size(); ++i) {
                            // Positions were fixed when the flow was measured; a narrower box does
                            // not wrap the blocks again.
                            blocks[i].place(layout, QRectF(box.topLeft() + at[i], blocks[i].size));
                        }
                    }};
}

RowBlock spinnerBlock(double size, const QColor& colour) {
    return RowBlock{QSizeF(size, size), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        RowPiece piece;
                        piece.kind = RowPiece::Kind::spinner;
                        piece.rect = QRectF(box.topLeft(), QSizeF(size, size));
                        piece.ink = colour;
                        layout.pieces.push_back(std::move(piece));
                    }};
}

RowBlock widgetBlock(QWidget* widget, double maxWidth) {
    const QSize hint = widget->sizeHint();
    // A layout's hint can be below the width the widget holds to (a player of a fixed width):
    // the block takes the width the widget will really have.
    const int wanted = std::clamp(hint.width(), widget->minimumWidth(), std::max(widget->minimumWidth(), widget->maximumWidth()));
    // At least 1 wide even when the widget gives no usable hint, and never over maxWidth, even if
    // the widget's minimum is larger. The height is then asked for at this final width.
    const double width = std::min(maxWidth, double(std::max(wanted, 1)));
    const double height = widget->hasHeightForWidth() ? widget->heightForWidth(int(width)) : hint.height();
    // The block does not own the widget. The guarded pointer turns null if the widget is destroyed
    // before the block is placed.
    return RowBlock{QSizeF(width, std::max(0.0, height)), 0, false, [shown = QPointer<QWidget>(widget)](RowLayout& layout, const QRectF& box) {
                        RowPiece piece;
                        piece.kind = RowPiece::Kind::widget;
                        piece.rect = box;
                        piece.widget = shown;
                        layout.pieces.push_back(piece);
                    }};
}

}  // namespace velto
