/*
 * Appends U+FE0F to symbols that have both a text and an emoji form, so they show in colour. Text
 * without such a symbol comes back as it is.
 */
#include "chat_simple/src/server/velto_emoji.h"

#include <QList>

namespace velto {

namespace {

// Works on whole code points, which is why colour converts to UCS-4 first.
bool wantsSelector(char32_t c) {
    if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B05 && c <= 0x2B07) || (c >= 0x23E9 && c <= 0x23FA)) return true;
    switch (c) {
    case 0x231A: case 0x231B: case 0x2328: case 0x23CF: case 0x25B6: case 0x25C0: case 0x2934: case 0x2935:
    case 0x2B1B: case 0x2B1C: case 0x2B50: case 0x2B55: case 0x3030: case 0x303D: case 0x3297: case 0x3299:
        return true;
    default:
        return false;
    }
}

// A selector, keycap mark or skin tone already settles how the symbol looks: U+2600 U+FE0E stays
// as it is, while U+2600 before a letter gains U+FE0F.
bool keepsPlain(char32_t next) {
    return next == 0xFE0F || next == 0xFE0E || next == 0x20E3 || (next >= 0x1F3FB && next <= 0x1F3FF);
}

}  // namespace

QString VeltoEmoji::colour(const QString& text) {
    const QList<uint> points = text.toUcs4();
    bool any = false;
    for (uint c : points) any = any || wantsSelector(c);
    if (!any) return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        out.append(QString::fromUcs4(&c, 1));
        if (wantsSelector(c) && !(i + 1 < points.size() && keepsPlain(points[i + 1]))) out.append(QChar(0xFE0F));
    }
    return out;
}

}  // namespace velto
