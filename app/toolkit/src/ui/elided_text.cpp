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
            if (cut) *cut = shown != rest;
            lines << shown;
            break;
        }
        lines << plain.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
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
