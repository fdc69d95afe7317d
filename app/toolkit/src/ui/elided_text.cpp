#include "toolkit/src/ui/elided_text.h"
#include <QPainter>
#include <QTextLayout>

namespace velto {

ElidedText::ElidedText(QString text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(qMax(1, maxLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text_);
}

void ElidedText::setText(QString text) {
    text_ = std::move(text);
    laidOut_.clear();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ElidedText::setColour(QColor colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QStringList ElidedText::linesFor(int width, bool* cut) const {
    QStringList lines;
    if (cut) *cut = false;
    if (width <= 0) return lines;
    if (font() != laidOutFont_ || logicalDpiY() != laidOutDpi_) {
        laidOut_.clear();
        laidOutFont_ = font();
        laidOutDpi_ = logicalDpiY();
    }
    for (const LaidOut& known : laidOut_) {
        if (known.width != width) continue;
        if (cut) *cut = known.cut;
        return known.lines;
    }
    bool shortened = false;
    QString plain = text_;
    plain.replace('\n', QChar::LineSeparator);
    QTextLayout layout(plain, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines_ - 1) {
            // The last allowed line takes the whole rest and is cut to the width.
            QString rest = plain.mid(line.textStart()).replace(QChar::LineSeparator, ' ');
            QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, width);
            shortened = shown != rest;
            lines << shown;
            break;
        }
        lines << plain.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    if (cut) *cut = shortened;
    constexpr size_t kKeptWidths = 4;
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
    const int natural = fontMetrics().horizontalAdvance(text_);
    return QSize(qMin(natural, 320), heightForWidth(qMin(natural, 320)));
}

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
