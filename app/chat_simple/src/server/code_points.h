#pragma once
// Cuts of texts by Unicode code points rather than UTF-16 units, so a character outside the
// basic plane (most emoji) counts once and is never split.
#include <QString>

namespace velto::codepoints {

qsizetype count(const QString& text);
// The first `max` code points (the whole text when it is not longer).
QString first(const QString& text, qsizetype max);

}  // namespace velto::codepoints
