#include "ui/src/text/velto_select_text_icon.h"
#include "toolkit/src/theme.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

QFont wordFont(const QString& family, double px) {
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(px)));
    font.setWeight(QFont::ExtraBold);
    return font;
}

// A filled bar from a to b on the line y, rounded at its ends.
void bar(QPainter& p, double a, double b, double y, double thickness, const QColor& colour) {
    if (a >= b) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(a, y - thickness / 2, b - a, thickness), thickness / 2, thickness / 2);
    p.fillPath(path, colour);
}

// Draws `outline` with `gap` left out of it. Made at the screen's density, so that the outline
// is as sharp as the strokes drawn straight.
void drawBrokenOutline(QPainter& p, const QPainterPath& outline, double side, const QPen& pen, const QRectF& gap) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage layer(qCeil(side * dpr), qCeil(side * dpr), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setPen(pen);
        lp.drawPath(outline);
        lp.setCompositionMode(QPainter::CompositionMode_Clear);
        lp.fillRect(gap, Qt::transparent);
    }
    p.drawImage(QPointF(0, 0), layer);
}

}  // namespace

VeltoSelectTextIcon::VeltoSelectTextIcon(bool all, std::optional<double> size, std::optional<QColor> colour,
                                         QWidget* parent)
    : QWidget(parent), all_(all), size_(size.value_or(24)),
      colour_(colour.value_or(Theme::of(parent).scheme.onSurface)) {
    setFixedSize(sizeHint());
    // Drawn beside a label that names it: nothing of its own for a screen reader.
    setAccessibleName(QString());
}

QSize VeltoSelectTextIcon::sizeHint() const { return QSize(qCeil(size_), qCeil(size_)); }

void VeltoSelectTextIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), all_, colour_, font().family());
}

double VeltoSelectTextIcon::wordSize(const QString& word, const QRectF& rect, const QString& fontFamily) {
    double size = rect.height() * 0.7;
    const double width = QFontMetricsF(wordFont(fontFamily, 100)).horizontalAdvance(word) * size / 100;
    if (width > rect.width() * 0.94 && width > 0) size *= rect.width() * 0.94 / width;
    return size;
}

void VeltoSelectTextIcon::paint(QPainter& p, const QRectF& box, bool all, const QColor& colour,
                                const QString& fontFamily) {
    const double side = qMin(box.width(), box.height());
    const double u = side / 24;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2);
    const double w = qMax(1.75 * u, 1.5);
    const double caretX = (all ? 20.5 : 15) * u;
    const double gap = qMax(1.25 * u, 1.25) + w / 2;
    const QRectF textBox(QPointF(1.75 * u, 6.5 * u), QPointF(22.25 * u, 17.5 * u));
    QPainterPath boxPath;
    boxPath.addRoundedRect(textBox, 2.5 * u, 2.5 * u);

    // The highlight, up to the caret.
    QColor soft = colour;
    soft.setAlphaF(colour.alphaF() * 0.3);
    p.save();
    p.setClipRect(QRectF(0, 0, caretX, side));
    p.fillPath(boxPath, soft);
    p.restore();

    // The outline, broken around the caret (ending at it in the complete form).
    const double right = all ? side : caretX + gap;
    drawBrokenOutline(p, boxPath, side, QPen(colour, w), QRectF(caretX - gap, 0, right - (caretX - gap), side));

    // The contents: a word from 48 across, else bars.
    const double thickness = qMax(1.75 * u, 1.25);
    if (showsWords(side)) {
        const QString word = all ? "ALL" : "SOME";
        const QRectF room(QPointF(w / 2 + 2.5 * u, 6.5 * u), QPointF(caretX - gap + 0.25 * u, 17.5 * u));
        p.setFont(wordFont(fontFamily, wordSize(word, room, fontFamily)));
        p.setPen(colour);
        p.drawText(room, Qt::AlignCenter, word);
        if (!all) bar(p, caretX + gap + 0.5 * u, 20.5 * u, 12 * u, thickness, colour);
    } else if (all) {
        bar(p, 4.25 * u, 9.75 * u, 12 * u, thickness, colour);
        bar(p, 11.5 * u, 17.25 * u, 12 * u, thickness, colour);
    } else {
        bar(p, 4.25 * u, 8.5 * u, 12 * u, thickness, colour);
        bar(p, 10 * u, 12.25 * u, 12 * u, thickness, colour);
        bar(p, 17.75 * u, 20.5 * u, 12 * u, thickness, colour);
    }

    // The caret with its two cross strokes.
    p.setPen(QPen(colour, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(caretX, 2.5 * u), QPointF(caretX, 21.5 * u));
    p.drawLine(QPointF(caretX - 2.25 * u, 2.5 * u), QPointF(caretX + 2.25 * u, 2.5 * u));
    p.drawLine(QPointF(caretX - 2.25 * u, 21.5 * u), QPointF(caretX + 2.25 * u, 21.5 * u));
    p.restore();
}

}  // namespace velto
