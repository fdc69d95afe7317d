#pragma once
// The building blocks of a row's layout: a column of blocks, each with the size it needs and a
// way to put its pieces and touch areas into a box; and the makers of the usual blocks (words,
// an icon with a label, a small button, a fixed box). Bubbles, cards and content views are
// columns of these.
#include "chat_ui/src/lines/row_layout.h"

#include <functional>
#include <vector>

namespace velto {

struct RowBlock {
    QSizeF size;
    double gapBefore = 0;
    bool stretch = false;  // laid out as wide as the column
    std::function<void(RowLayout& layout, const QRectF& box)> place;
};

class RowColumn {
public:
    void add(RowBlock block);
    // Sets the gap before the next block added.
    void gap(double space) { nextGap_ = space; }
    bool empty() const { return blocks_.empty(); }
    QSizeF size() const;
    void place(RowLayout& layout, const QRectF& box) const;
    RowBlock asBlock() const;

private:
    std::vector<RowBlock> blocks_;
    double nextGap_ = 0;
};

// Pieces.
RowPiece boxPiece(const QRectF& rect, const QColor& fill, double radius);
RowPiece wordsPiece(const QRectF& rect, const QString& text, const QFont& font, const QColor& ink, int maxLines = 0);
RowPiece iconPiece(const QRectF& rect, const QString& name, const QColor& colour);

// Blocks.
RowBlock wordsBlock(const QString& text, const QFont& font, const QColor& ink, double maxWidth, int maxLines = 0,
                    std::vector<bubble_words::Mark> marks = {}, Qt::Alignment align = Qt::AlignLeft);
RowBlock iconWordsBlock(const QString& icon, double iconSize, const QString& text, const QFont& font, const QColor& ink,
                        double maxWidth, std::optional<QColor> iconColour = std::nullopt);
// A compact text button: its label (and icon) in the ink, on the fill when one is given.
RowBlock buttonBlock(const QString& label, const QString& icon, const QFont& font, const QColor& ink,
                     std::optional<QColor> fill, HitArea hit);
// Blocks side by side, `spacing` apart, wrapping onto more lines within maxWidth.
RowBlock flowBlock(std::vector<RowBlock> blocks, double spacing, double maxWidth);
RowBlock spinnerBlock(double size, const QColor& colour);
// A live widget, as wide as it asks within maxWidth and as high as it needs at that width.
RowBlock widgetBlock(QWidget* widget, double maxWidth);

}  // namespace velto
