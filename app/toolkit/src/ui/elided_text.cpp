/*
 * Wraps a text to a limited number of lines and cuts the rest. linesFor() does the work for
 * painting, heights and isElided(), so they agree on the lines. It keeps its results in mutable
 * members; setText() and checkFont() empty them, and anything new that affects the layout must do
 * the same.
 */
#include "toolkit/src/ui/elided_text.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace velto {

ElidedText::ElidedText(QString text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(qMax(1, maxLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text_);
}

void ElidedText::setText(QString text) {
    text_ = std::move(text);
    laidOut_.clear();
    oneLineWidth_ = -1;
    naturalWidth_ = -1;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ElidedText::setColour(QColor colour) {
    // Colour does not affect the layout, so the kept lines stay valid.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void ElidedText::checkFont() const {
    // Checked at each use instead of on change events. The resolution counts too, because a font
    // sized in points compares equal on another screen while its pixels differ.
    if (font() == laidOutFont_ && logicalDpiY() == laidOutDpi_) return;
    laidOut_.clear();
    oneLineWidth_ = -1;
    naturalWidth_ = -1;
    laidOutFont_ = font();
    laidOutDpi_ = logicalDpiY();
}

QStringList ElidedText::linesFor(int width, bool* cut) const {
    QStringList lines;
    if (cut) *cut = false;
    // No width gives no lines; heightForWidth() still counts one.
    if (width <= 0) return lines;
    checkFont();
    // A text that fits on one line is that line: a layout asks many widths, most of them wide
    // enough, and laying the text out at each would shape it again.
    const auto breaksLine = [](QChar c) {
        return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text_.cbegin(), text_.cend(), breaksLine)) {
        // Measured in fractions so that a text 100.4 wide is not taken to fit 100.
        if (oneLineWidth_ < 0) oneLineWidth_ = QFontMetricsF(font()).horizontalAdvance(text_);
        // Trims as the wrapped path does: with several lines allowed a full line loses its outer
        // spaces, while the last allowed line, here the only one, keeps them.
        if (oneLineWidth_ <= width) return {maxLines_ == 1 ? text_ : text_.trimmed()};
    }
    for (const LaidOut& known : laidOut_) {
        if (known.width != width) continue;
        if (cut) *cut = known.cut;
        return known.lines;
    }
    bool shortened = false;
    QString plain = text_;
    // QTextLayout breaks at the line separator, not at a newline. The swap is one character for
    // one, so positions stay the same.
    plain.replace('\n', QChar::LineSeparator);
    QTextLayout layout(plain, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With three lines allowed, the first two wrap normally and the third, reached when two
        // are stored, takes everything left.
        if (lines.size() == maxLines_ - 1) {
            // The last allowed line takes the whole rest and is cut to the width.
            QString rest = plain.mid(line.textStart()).replace(QChar::LineSeparator, ' ');
            // elidedText() returns the text unchanged when it fits, so any difference means it was
            // cut.
            QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, width);
            shortened = shown != rest;
            lines << shown;
            break;
        }
        // A line's length includes its separator and the space it broke at; neither should be
        // drawn.
        lines << plain.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    if (cut) *cut = shortened;
    constexpr size_t kKeptWidths = 4;
    // Drops the width stored first, not the one least used: a fifth width pushes out the first.
    if (laidOut_.size() == kKeptWidths) laidOut_.erase(laidOut_.begin());
    laidOut_.push_back({width, lines, shortened});
    return lines;
}

QStringList ElidedText::shownLines() const { return linesFor(width()); }

bool ElidedText::isElided() const {
    bool cut = false;
    linesFor(width(), &cut);
    return cut;
}

int ElidedText::heightForWidth(int width) const {
    return qMax(1, int(linesFor(width).size())) * fontMetrics().lineSpacing();
}

QSize ElidedText::sizeHint() const {
    checkFont();
    if (naturalWidth_ < 0) naturalWidth_ = fontMetrics().horizontalAdvance(text_);
    const int natural = naturalWidth_;
    // Long texts ask for at most 320 and the height they wrap to there: one 500 wide hints 320 by
    // the height of its lines at 320.
    return QSize(qMin(natural, 320), heightForWidth(qMin(natural, 320)));
}

// A minimum width of 0 lets a layout squeeze the text, which is then cut instead of pushing its
// neighbours.
QSize ElidedText::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    int y = 0;
    for (const QString& line : shownLines()) {
        p.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fontMetrics().lineSpacing();
    }
}

}  // namespace velto
