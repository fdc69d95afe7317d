#pragma once

#include <QStringView>

namespace velto {

// Whether every character of the text is plain ASCII.
bool isAscii(QStringView text);

// Whether a lower-case term occurs in words of plain ASCII, ignoring the case of their letters:
// what lowering the words and looking for the term finds, without the copy. A term beyond ASCII
// never occurs there, as no lowered ASCII letter is beyond it.
bool containsIgnoringAsciiCase(QStringView words, QStringView term);

}  // namespace velto
