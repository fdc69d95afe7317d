#pragma once
// The line patterns of the notes text, shared by NoteDoc, the readable lines of Note and the
// formula parser. They keep the meaning they have in ECMAScript, the dialect the format was
// written in: "\s" and "." are spelt out as the classes ECMAScript gives them, and whole-text
// matches use \A and \z (PCRE's "$" would also match before a final line feed).
#include <QRegularExpression>
#include <QString>

namespace velto::note_patterns {

// "- [ ] words" or "* [x] words", white space before the marker allowed.
const QRegularExpression& item();
// "[[list:title]]", tested on the trimmed line.
const QRegularExpression& listTitle();
// "[[document:title|page,page]]", tested on the trimmed line.
const QRegularExpression& document();
// The item marker at the start of a trimmed line, as readable lines drop it.
const QRegularExpression& itemMarker();
// Any document line, whatever its pages hold, as readable lines take its title.
const QRegularExpression& anyDocument();

// ECMAScript's "\s" as a character class, and the test for one of its characters.
const QString& ecmaSpaceClass();
bool isEcmaSpace(QChar c);

// The text without the white space at its end.
QString trimmedEnd(const QString& text);

}  // namespace velto::note_patterns
