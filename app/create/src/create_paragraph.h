#pragma once
// The words of a create frame laid out: overlays, text screens and captions all lay theirs out so.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <vector>

class QPainter;

namespace velto {

// Words laid out as a centred paragraph at most `maxWidth` wide, each line `lineHeight` times
// the font size apart (the font's own line height when 0).
class CreateParagraph {
public:
    CreateParagraph(const QString& text, double fontSize, int weight, double lineHeight, double maxWidth);

    QSizeF size() const { return {width_, height_}; }
    const QFont& font() const { return font_; }

    void draw(QPainter& canvas, QPointF topLeft, const QColor& colour);
    // Each line's own rectangle (its words' width, one line step high).
    std::vector<QRectF> lineRects(QPointF topLeft) const;

    // The outlines of the words, line by line, as they are drawn from `topLeft`.
    QPainterPath outline(QPointF topLeft) const;

private:
    QTextLayout layout_;
    QFont font_;
    std::vector<double> lineTops_;
    double lineStep_ = 0;
    double width_ = 0;
    double height_ = 0;
};

}  // namespace velto
