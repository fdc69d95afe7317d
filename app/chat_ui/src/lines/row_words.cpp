#include "chat_ui/src/lines/row_words.h"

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
    for (int count = 0; maxLines == 0 || count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {std::ceil(std::min(widest, width)), std::ceil(height)};
}

QList<QTextLayout::FormatRange> markFormats(const std::vector<bubble_words::Mark>& marks) {
    QList<QTextLayout::FormatRange> formats;
    for (const auto& mark : marks) {
        QTextLayout::FormatRange range;
        range.start = mark.start;
        range.length = mark.length;
        range.format.setBackground(markFill);
        range.format.setForeground(Qt::black);
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    return formats;
}

}  // namespace

QSizeF wordsSize(const QString& text, const QFont& font, double width, int maxLines, const std::vector<bubble_words::Mark>& marks) {
    if (text.isEmpty()) return {0, 0};
    QTextLayout layout(text, font);
    layout.setTextOption(wordsOption(text, Qt::AlignLeft));
    layout.setFormats(markFormats(marks));
    return layOut(layout, std::max(1.0, width), maxLines);
}

void paintWords(QPainter& painter, const QString& text, const QFont& font, const QRectF& box, const QColor& ink,
                const std::vector<bubble_words::Mark>& marks, int maxLines, Qt::Alignment align) {
    if (text.isEmpty()) return;
    QTextLayout layout(text, font);
    layout.setTextOption(wordsOption(text, align));
    layout.setFormats(markFormats(marks));
    const QSizeF size = layOut(layout, std::max(1.0, box.width()), maxLines);
    // Words centred across the box's height (a button's label) start lower.
    const QPointF origin(box.left(), align & Qt::AlignVCenter ? box.top() + (box.height() - size.height()) / 2 : box.top());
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
