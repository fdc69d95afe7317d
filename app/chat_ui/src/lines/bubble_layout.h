#pragma once
// The layout of a chat bubble row: the sender's picture or the room for it, the bubble with
// everything the line carries in its order (author, marks, quote, content, words, transcript,
// further album members, captions, held detail, foot) and the reaction chips under it.
#include "chat_ui/src/lines/row_layout.h"

namespace velto {

void layoutBubble(RowLayout& layout, const RowEntry& row, const RowContext& context, int width);

}  // namespace velto
