#pragma once
// Emoji presentation: symbols that fonts often draw as plain characters (hearts, stars, suns,
// arrows, keycap-like signs) get the emoji presentation selector U+FE0F after them, so they show
// as coloured emoji. The service readers colour every received body and quote; the kit's text
// fields colour what the member types (ui/src/text/emoji_formatter.h) with the position rule.
#include <QString>

namespace velto {

class VeltoEmoji {
public:
    // The text with U+FE0F after every such symbol that no selector, skin tone or keycap mark
    // follows. When nothing needs adding, the very same text (sharing its data) is answered.
    static QString colour(const QString& text);
    // Where a position (in UTF-16 units) of the text lands in its coloured form: the length of
    // the coloured text before it. A caret right after a coloured symbol lands after its selector.
    static int colouredPosition(const QString& text, int position);
};

}  // namespace velto
