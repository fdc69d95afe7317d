/*
 * Writes one numbered piece of a call signal as a chat line and reads such a line back. The space
 * separates the parts, so a line from text can be read again only if its header and piece hold
 * none.
 */
#include "chat_advanced/src/calls/call_piece.h"

#include <QStringList>

namespace velto {

namespace {

// A whole number of ASCII digits only, up to the largest count (so no sign, space or overflow).
std::optional<int> countNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

QString CallPiece::text() const {
    return prefix + header + QLatin1Char(' ') + QString::number(index) + QLatin1Char('/') + QString::number(count) +
           QLatin1Char(' ') + piece;
}

std::optional<CallPiece> CallPiece::read(const QString& line) {
    if (!line.startsWith(prefix)) return std::nullopt;
    // split keeps empty parts, so a doubled space makes a fourth part and the line is refused.
    // "BWCALL1 abc.offer 2/3 xyz" gives header abc.offer, index 2, count 3 and piece xyz.
    const QStringList parts = line.mid(prefix.size()).split(QLatin1Char(' '));
    if (parts.size() != 3) return std::nullopt;
    const QStringList count = parts[1].split(QLatin1Char('/'));
    if (count.size() != 2) return std::nullopt;
    const auto i = countNumber(count[0]);
    const auto n = countNumber(count[1]);
    if (!i || !n || *i < 1 || *i > *n || *n > maxCount) return std::nullopt;
    CallPiece piece;
    piece.header = parts[0];
    piece.index = *i;
    piece.count = *n;
    piece.piece = parts[2];
    return piece;
}

}  // namespace velto
