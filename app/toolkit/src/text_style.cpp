/*
 * Turns a text style into a Qt font and puts font and colour on a widget. fontFor() looks up the
 * widget's text scale and font() applies it; applyTo() uses both once, so a later change of scale
 * needs another call.
 */
#include "toolkit/src/text_style.h"
#include "toolkit/src/screen_settings.h"
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace velto {

QFont::Weight fontWeight(int weight) { return QFont::Weight(qBound(100, weight, 900)); }

QFont TextStyle::font(double textScale) const {
    QFont f;
    // Whole pixels, at least 1, because Qt refuses a pixel size of 0 or less: 14 at scale 1.3 is
    // 18.2, so 18.
    f.setPixelSize(qMax(1, qRound(size * textScale)));
    f.setWeight(fontWeight(weight));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QFont TextStyle::fontFor(const QWidget* context) const { return font(ScreenSettings::of(context).textScale); }

void TextStyle::applyTo(QWidget* widget) const {
    widget->setFont(fontFor(widget));
    // Labels show their text literally unless their page chose rich text (plain_text.h).
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    if (colour) {
        // Starts from the widget's own palette, so the roles not set here keep their colours.
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, *colour);
        p.setColor(QPalette::Text, *colour);
        p.setColor(QPalette::ButtonText, *colour);
        widget->setPalette(p);
    }
}

}  // namespace velto
