#pragma once
// Words inside a row, measured and painted the same way: wrapped at word boundaries, inside an
// unbroken word where it is wider than the box (never inside a grapheme), in the direction of
// the text, cut with an ellipsis after the last allowed line, with search marks.
#include "chat_ui/src/lines/bubble_words.h"

#include <QFont>
#include <QPainter>
#include <QSizeF>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace velto {

// The size the words take at most `width` wide: the widest line and the total height. Marked
// terms are bold, so they are measured with their marks. `laidOut`, when given, takes the
// measured lines for painting left-aligned words in a box at least as wide as they came out:
// those break and sit the same, so painting them does not shape them again.
QSizeF wordsSize(const QString& text, const QFont& font, double width, int maxLines = 0,
                 const std::vector<bubble_words::Mark>& marks = {}, std::shared_ptr<QTextLayout>* laidOut = nullptr);
// `laidOut`, when given, keeps the words' lines from one painting to the next: a row drawn
// again while the list scrolls is not shaped again.
void paintWords(QPainter& painter, const QString& text, const QFont& font, const QRectF& box, const QColor& ink,
                const std::vector<bubble_words::Mark>& marks, int maxLines, Qt::Alignment align,
                std::shared_ptr<QTextLayout>* laidOut = nullptr);

}  // namespace velto
