#pragma once
// Words inside a row, measured and painted the same way: wrapped at word boundaries, inside an
// unbroken word where it is wider than the box (never inside a grapheme), in the direction of
// the text, cut with an ellipsis after the last allowed line, with search marks.
#include "chat_ui/src/lines/bubble_words.h"

#include <QFont>
#include <QPainter>
#include <QSizeF>
#include <vector>

namespace velto {

// The size the words take at most `width` wide: the widest line and the total height. Marked
// terms are bold, so they are measured with their marks.
QSizeF wordsSize(const QString& text, const QFont& font, double width, int maxLines = 0,
                 const std::vector<bubble_words::Mark>& marks = {});
void paintWords(QPainter& painter, const QString& text, const QFont& font, const QRectF& box, const QColor& ink,
                const std::vector<bubble_words::Mark>& marks, int maxLines, Qt::Alignment align);

}  // namespace velto
