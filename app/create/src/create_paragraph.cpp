/*
 * Breaks text into lines and centres them in a block as wide as the longest one. The constructor
 * does all the measuring, and drawing, line rectangles and outlines then read the same stored
 * positions, so a box or an outline lines up with the words.
 */
#include "create/src/create_paragraph.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace velto {

CreateParagraph::CreateParagraph(const QString& text, double fontSize, int weight, double lineHeight, double maxWidth)
    : layout_(text) {
    font_ = QGuiApplication::font();
    // Rounded, and at least 1, because Qt accepts only pixel sizes above zero.
    font_.setPixelSize(std::max(1, int(std::lround(fontSize))));
    font_.setWeight(QFont::Weight(weight));
    layout_.setFont(font_);
    QTextOption option;
    // A word wider than the paragraph is broken inside, so that it does not run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.beginLayout();
    double y = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(maxWidth);
        const double step = lineHeight > 0 ? lineHeight * fontSize : line.height();
        line.setPosition(QPointF(0, y + (step - line.height()) / 2));
        lineTops_.push_back(y);
        y += step;
        lineStep_ = step;
        width_ = std::max(width_, line.naturalTextWidth());
    }
    layout_.endLayout();
    height_ = y;
    // A second pass, as the widest line is known only after all are laid out. With a width of 300,
    // a line of 200 starts at 50.
    for (int i = 0; i < layout_.lineCount(); ++i) {
        QTextLine line = layout_.lineAt(i);
        line.setPosition(QPointF((width_ - line.naturalTextWidth()) / 2, line.position().y()));
    }
}

void CreateParagraph::draw(QPainter& canvas, QPointF topLeft, const QColor& colour) {
    canvas.save();
    canvas.setPen(colour);
    layout_.draw(&canvas, topLeft);
    canvas.restore();
}

std::vector<QRectF> CreateParagraph::lineRects(QPointF topLeft) const {
    std::vector<QRectF> rects;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        // Uses the top of the step, not of the line, so neighbouring rectangles meet without a
        // gap.
        rects.emplace_back(topLeft.x() + line.position().x(), topLeft.y() + lineTops_[size_t(i)],
                           line.naturalTextWidth(), lineStep_);
    }
    return rects;
}

QPainterPath CreateParagraph::outline(QPointF topLeft) const {
    QPainterPath path;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        const QString words = layout_.text().mid(line.textStart(), line.textLength());
        // addText places words by their baseline, hence the ascent added to the line's top.
        path.addText(topLeft + line.position() + QPointF(0, line.ascent()), font_, words);
    }
    return path;
}

}  // namespace velto
