/*
 * Draws a line of text, scaling its font down at paint time when the text measures wider than the
 * widget. The fit is worked out again on each paint from the current width, so a resize leaves
 * nothing stale, while the size hints keep to the unshrunk font.
 */
#include "toolkit/src/ui/fit_text.h"
#include <QPainter>

namespace velto {

FitText::FitText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setAccessibleName(text_);
}

void FitText::setText(QString text) {
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void FitText::setColour(QColor colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QFont FitText::fittedFont() const {
    QFont f = font();
    const int natural = fontMetrics().horizontalAdvance(text_);
    if (natural <= width() || natural == 0) return f;
    // Text 200 px wide in a 150 px widget gives 0.75, so a 20 px font becomes 15 px. A font sized
    // in points reports a pixelSize() of -1 and is scaled in points instead.
    const double scale = double(width()) / natural;
    if (f.pixelSize() > 0) f.setPixelSize(qMax(1, int(f.pixelSize() * scale)));
    else f.setPointSizeF(qMax(1.0, f.pointSizeF() * scale));
    // Rounding may leave it a hair too wide: step down until it fits.
    while (QFontMetrics(f).horizontalAdvance(text_) > width() && f.pixelSize() > 1) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

QSize FitText::sizeHint() const { return QSize(fontMetrics().horizontalAdvance(text_), fontMetrics().height()); }

void FitText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(fittedFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), int(alignment_), text_);
}

}  // namespace velto
