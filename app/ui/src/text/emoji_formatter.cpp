/*
 * Gives a proposed edit emoji presentation and maps its selection to the changed text; the
 * formatter wraps this rule and ignores the value before the edit.
 */
#include "ui/src/text/emoji_formatter.h"
#include "words/src/velto_emoji.h"

namespace velto {

TextValue colourEditingValue(const TextValue& proposed) {
    const QString coloured = VeltoEmoji::colour(proposed.text);
    if (coloured == proposed.text) return proposed;
    auto map = [&](int position) { return position < 0 ? position : VeltoEmoji::colouredPosition(proposed.text, position); };
    TextValue out{coloured, proposed.selection};
    // Positions count in the uncoloured text, so they must be mapped to fit the new one. A
    // selection with a negative end is passed on as it was.
    if (proposed.selection.base >= 0 && proposed.selection.extent >= 0)
        out.selection = {map(proposed.selection.base), map(proposed.selection.extent)};
    return out;
}

const InputFormatter& emojiFormatter() {
    static const InputFormatter formatter = [](const TextValue&, const TextValue& proposed) {
        return colourEditingValue(proposed);
    };
    return formatter;
}

}  // namespace velto
