#include "notes/src/models/note_patterns.h"

// ECMAScript's "\s" and ".": its white space includes the line terminators, its "." matches
// anything else.
#define VELTO_ECMA_SPACE R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"
#define VELTO_ECMA_DOT R"([^\n\r\x{2028}\x{2029}])"

namespace velto::note_patterns {

const QRegularExpression& item() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A)" VELTO_ECMA_SPACE R"(*[-*] \[( |x|X)\] ?()" VELTO_ECMA_DOT R"(*)\z)"));
    return pattern;
}

const QRegularExpression& listTitle() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A\[\[list:([^\]]*)\]\]\z)"));
    return pattern;
}

const QRegularExpression& document() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A\[\[document:([^|\]]*)\|([A-Za-z0-9,:_+/=~-]*)\]\]\z)"));
    return pattern;
}

const QRegularExpression& itemMarker() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A[-*] \[[ xX]\] ?)"));
    return pattern;
}

const QRegularExpression& anyDocument() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A\[\[document:([^|\]]*)\|)" VELTO_ECMA_DOT R"(*\]\]\z)"));
    return pattern;
}

#undef VELTO_ECMA_SPACE
#undef VELTO_ECMA_DOT

QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

}  // namespace velto::note_patterns
