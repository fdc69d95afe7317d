#pragma once
// Emoji presentation of received text: symbols that most fonts draw as plain characters
// (sun, heart, arrows, stars) get the emoji presentation selector U+FE0F after them. The server
// message reader passes every body and quote through it.
#include <QString>

namespace velto {

class VeltoEmoji {
public:
    // The text with U+FE0F after each such symbol, unless a selector, a keycap mark or a skin
    // tone already follows it; a text without them comes back unchanged.
    static QString colour(const QString& text);
};

}  // namespace velto
