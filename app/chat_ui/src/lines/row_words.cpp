/*
 * Breaks text into lines with QTextLayout, in one pass to measure it and another to draw it, with
 * the same wrapping and mark formats so that both break alike. wordsSize can hand its finished
 * layout on through laidOut; paintWords draws from that layout when there is one, else shapes its
 * own and leaves it there. A kept layout is not compared with the arguments, so the caller must
 * drop it when the text, font, marks, width or line limit changes.
 */
#include "chat_ui/src/lines/row_words.h"

#include "chat_ui/src/lines/line_colours.h"

#include <QTextLayout>
#include <cmath>

namespace velto {

namespace {

// Marked search terms: bold black on yellow.
const QColor markFill(0xFF, 0xEB, 0x3B);

QTextOption wordsOption(const QString& text, Qt::Alignment align) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(align);
    return option;
}

// Lays the words out in lines; gives the widest line and the height.
QSizeF layOut(QTextLayout& layout, double width, int maxLines) {
    double height = 0;
    double widest = 0;
    layout.beginLayout();
    // A limit of 0 means no limit; the loop then ends when createLine runs out of text and gives
    // an invalid line.
    for (int count = 0; maxLines == 0 || count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up, or a box cut to this size could be a fraction too narrow and wrap the last word:
    // 83.2 in a width of 100 gives 84.
    return {std::ceil(std::min(widest, width)), std::ceil(height)};
}

QList<QTextLayout::FormatRange> markFormats(const std::vector<bubble_words::Mark>& marks) {
    QList<QTextLayout::FormatRange> formats;
    for (const auto& mark : marks) {
        QTextLayout::FormatRange range;
        range.start = mark.start;
        range.length = mark.length;
        range.format.setBackground(markFill);
        range.format.setForeground(line_colours::markInk);
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    return formats;
}

}  // namespace

QSizeF wordsSize(const QString& text, const QFont& font, double width, int maxLines, const std::vector<bubble_words::Mark>& marks,
                 std::shared_ptr<QTextLayout>* laidOut) {
    if (text.isEmpty()) return {0, 0};
    // Right-to-left lines sit against the right of the width they were laid out in, which is
    // not the box they are painted in; those are laid out again when painted.
    const bool keep = laidOut && !text.isRightToLeft();
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setTextOption(wordsOption(text, Qt::AlignLeft));
    layout->setFormats(markFormats(marks));
    layout->setCacheEnabled(keep);
    // Callers subtract padding from their widths, so a narrow row can ask for zero or less; the
    // lines are laid out at least 1 wide.
    const QSizeF size = layOut(*layout, std::max(1.0, width), maxLines);
    if (keep) *laidOut = std::move(layout);
    return size;
}

void paintWords(QPainter& painter, const QString& text, const QFont& font, const QRectF& box, const QColor& ink,
                const std::vector<bubble_words::Mark>& marks, int maxLines, Qt::Alignment align,
                std::shared_ptr<QTextLayout>* laidOut) {
    if (text.isEmpty()) return;
    std::shared_ptr<QTextLayout> kept = laidOut ? *laidOut : nullptr;
    if (!kept) {
        kept = std::make_shared<QTextLayout>(text, font);
        kept->setTextOption(wordsOption(text, align));
        kept->setFormats(markFormats(marks));
        kept->setCacheEnabled(true);
        layOut(*kept, std::max(1.0, box.width()), maxLines);
        if (laidOut) *laidOut = kept;
    }
    const QTextLayout& layout = *kept;
    // Needed only to centre the lines; a box 36 high with 16 of words starts them 10 down.
    const double height = std::ceil(layout.boundingRect().height());
    // Words centred across the box's height (a button's label) start lower.
    const QPointF origin(box.left(), align & Qt::AlignVCenter ? box.top() + (box.height() - height) / 2 : box.top());
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(box.adjusted(-1, -1, 1, 1));
    const int lines = layout.lineCount();
    const bool cut = maxLines > 0 && lines == maxLines && layout.lineAt(lines - 1).textStart() +
                                                                  layout.lineAt(lines - 1).textLength() < text.size();
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (cut && i == lines - 1) {
            // The last allowed line ends with an ellipsis over the rest of the words.
            const QString rest = text.mid(line.textStart()).simplified();
            // Starts from the last line's first character, with line breaks turned to spaces so
            // that the rest runs on as one line. It is drawn as plain text, without the mark
            // formats.
            const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, box.width());
            painter.setFont(font);
            painter.drawText(QRectF(origin.x(), origin.y() + line.y(), box.width(), line.height()),
                             int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, elided);
            continue;
        }
        line.draw(&painter, origin);
    }
    painter.restore();
}

}  // namespace velto
