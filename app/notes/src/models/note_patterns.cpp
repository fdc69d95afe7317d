/*
 * Builds the regular expressions that recognise the lines of a note, each compiled on its first
 * call and handed out by reference from then on. The patterns that need "." take it from one
 * shared string.
 */
#include "notes/src/models/note_patterns.h"

namespace velto::note_patterns {

namespace {

// ECMAScript's ".": anything but its line terminators.
QString ecmaDot() { return QStringLiteral(R"([^\n\r\x{2028}\x{2029}])"); }

}  // namespace

const QString& ecmaSpaceClass() {
    static const QString space = QStringLiteral(
        R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])");
    return space;
}

// Has to accept the same characters as ecmaSpaceClass: itemOf skips leading space with this test
// before it runs item(), so a character missing here would turn an indented item into plain text.
bool isEcmaSpace(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
           u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

const QRegularExpression& item() {
    // Group 1 is the mark and group 2 the words. At most one space after "]" is dropped, so "- [x]
    // milk" with two spaces gives " milk".
    static const QRegularExpression pattern(QStringLiteral(R"(\A)") + ecmaSpaceClass() +
                                            QStringLiteral(R"(*[-*] \[( |x|X)\] ?()") + ecmaDot() +
                                            QStringLiteral(R"(*)\z)"));
    return pattern;
}

const QRegularExpression& listTitle() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A\[\[list:([^\]]*)\]\]\z)"));
    return pattern;
}

const QRegularExpression& document() {
    // The page characters are those isPageString allows, plus the comma between pages; the two
    // sets must stay in step, or written pages would not read back.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A\[\[document:([^|\]]*)\|([A-Za-z0-9,:_+/=~-]*)\]\]\z)"));
    return pattern;
}

const QRegularExpression& itemMarker() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A[-*] \[[ xX]\] ?)"));
    return pattern;
}

const QRegularExpression& anyDocument() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A\[\[document:([^|\]]*)\|)") + ecmaDot() +
                                            QStringLiteral(R"(*\]\]\z)"));
    return pattern;
}

QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

}  // namespace velto::note_patterns
