/*
 * Checks at each paint and tooltip request whether the text overflows the label, and draws a
 * shortened copy only then. cuts() tells whether shortening applies to this kind of text at all,
 * and elided() adds the width test; otherwise QLabel paints as usual.
 */
#include "toolkit/src/ui/one_line_label.h"
#include "toolkit/src/plain_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace velto {

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

QSize OneLineLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    if (!cuts()) return hint;
    // Lets a layout squeeze the label to the width of three ellipses, or less for a shorter text;
    // QLabel's own hint would hold it at the full text width.
    return {std::min(hint.width(), fontMetrics().horizontalAdvance(QString(3, QChar(0x2026)))), hint.height()};
}

bool OneLineLabel::event(QEvent* event) {
    // A tooltip set by the caller takes precedence over the full text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && elided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(text()), this);
        return true;
    }
    return QLabel::event(event);
}

void OneLineLabel::paintEvent(QPaintEvent* event) {
    if (!elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, area.width()), foregroundRole());
}

bool OneLineLabel::cuts() const {
    return !wordWrap() && (textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text())));
}

bool OneLineLabel::elided() const { return cuts() && fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

}  // namespace velto
