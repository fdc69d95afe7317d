/*
 * Walks UTF-16 text in steps of one or two units, with pairAt deciding the step for both the count
 * and the cut.
 */
#include "chat_simple/src/server/code_points.h"

namespace velto::codepoints {

namespace {
// An unpaired surrogate, also at the text's end, counts as one.
bool pairAt(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}
}  // namespace

qsizetype count(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); i += pairAt(text, i) ? 2 : 1) ++n;
    return n;
}

QString first(const QString& text, qsizetype max) {
    qsizetype i = 0;
    for (qsizetype n = 0; n < max && i < text.size(); ++n) i += pairAt(text, i) ? 2 : 1;
    return text.left(i);
}

}  // namespace velto::codepoints
