#include "ui/src/text/graphemes.h"
#include <QTextBoundaryFinder>

namespace velto::graphemes {

QStringList split(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

int count(const QString& text) { return int(split(text).size()); }

int previousBoundary(const QString& text, int position) {
    position = qBound(0, position, int(text.size()));
    if (position == 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? 0 : int(before);
}

}  // namespace velto::graphemes
