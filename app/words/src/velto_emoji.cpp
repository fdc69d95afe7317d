#include "words/src/velto_emoji.h"

namespace velto {

namespace {

bool wantsSelector(char32_t c) {
    if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B05 && c <= 0x2B07) || (c >= 0x23E9 && c <= 0x23FA) ||
        (c >= 0x231A && c <= 0x231B))
        return true;
    switch (c) {
    case 0x2328: case 0x23CF: case 0x25B6: case 0x25C0: case 0x2934: case 0x2935: case 0x2B1B: case 0x2B1C:
    case 0x2B50: case 0x2B55: case 0x3030: case 0x303D: case 0x3297: case 0x3299:
        return true;
    default:
        return false;
    }
}

// A symbol followed by one of these already says how it wants to be drawn.
bool keepsSymbol(char32_t next) {
    return next == 0xFE0F || next == 0xFE0E || next == 0x20E3 || (next >= 0x1F3FB && next <= 0x1F3FF);
}

// The code point that starts at i, and how many units it takes. A lone surrogate counts as itself.
char32_t pointAt(const QString& text, qsizetype i, int* units) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

// Whether the code point that starts at i wants a selector that is not there yet.
bool missesSelector(const QString& text, qsizetype i, int units, char32_t point) {
    if (!wantsSelector(point)) return false;
    const qsizetype next = i + units;
    if (next >= text.size()) return true;
    int nextUnits = 0;
    return !keepsSymbol(pointAt(text, next, &nextUnits));
}

bool needs(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        int units = 0;
        const char32_t point = pointAt(text, i, &units);
        if (missesSelector(text, i, units, point)) return true;
        i += units;
    }
    return false;
}

}  // namespace

QString VeltoEmoji::colour(const QString& text) {
    if (!needs(text)) return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size();) {
        int units = 0;
        const char32_t point = pointAt(text, i, &units);
        out.append(text.mid(i, units));
        if (missesSelector(text, i, units, point)) out.append(QChar(0xFE0F));
        i += units;
    }
    return out;
}

int VeltoEmoji::colouredPosition(const QString& text, int position) {
    return int(colour(text.left(qBound(0, position, int(text.size())))).size());
}

}  // namespace velto
