/*
 * Breaks the text into lines itself in linesFor(), which both the height and the painting ask
 * first. While no word is cut they leave the work to QLabel. Once one is, both use the same lines
 * and the same line spacing, so the height asked for fits what is drawn.
 */
#include "toolkit/src/ui/wrapped_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace velto {

namespace {
// The narrowest a wrapped label asks to be: a few letters, so that a long word is cut, not the
// page widened.
constexpr int narrowestLetters = 8;
}  // namespace

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QStringList WrappedLabel::linesFor(int width, bool* cut) const {
    *cut = false;
    QString text = this->text();
    // QTextLayout breaks a line at the separator, not at a newline. One character replaces one, so
    // the line positions still fit the text.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    // This mode does not break inside a word, so an overlong word stays whole on a line and can be
    // measured and cut below.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QFontMetrics metrics(font());
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, as it decides where the line
        // ends.
        line.setLineWidth(width);
        QString words = text.mid(line.textStart(), line.textLength());
        while (!words.isEmpty() && (words.back().isSpace() || words.back() == QChar::LineSeparator)) words.chop(1);
        if (metrics.horizontalAdvance(words) > width) {
            words = metrics.elidedText(words, Qt::ElideRight, width);
            *cut = true;
        }
        lines << words;
    }
    layout.endLayout();
    return lines;
}

QSize WrappedLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    const int narrowest = fontMetrics().averageCharWidth() * narrowestLetters + contentsMargins().left() + contentsMargins().right();
    // Short text keeps its smaller hint. With letters 7 pixels wide on average and no margins the
    // limit is 56: a hint of 30 stays, one of 400 becomes 56.
    return {std::min(hint.width(), narrowest), hint.height()};
}

int WrappedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    bool cut = false;
    const QStringList lines = linesFor(width - margins.left() - margins.right(), &cut);
    if (!cut) return QLabel::heightForWidth(width);
    return int(lines.size()) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QStringList WrappedLabel::shownLines() const {
    bool cut = false;
    return linesFor(contentsRect().width(), &cut);
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
    bool cut = false;
    const QRect area = contentsRect();
    const QStringList lines = linesFor(area.width(), &cut);
    if (!cut) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const int spacing = fontMetrics().lineSpacing();
    // The vertical part of the alignment is left out, because cut text is drawn line by line from
    // the top.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    int top = area.top();
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), spacing), int(horizontal | Qt::AlignTop), palette(),
                              isEnabled(), line, foregroundRole());
        top += spacing;
    }
}

}  // namespace velto
