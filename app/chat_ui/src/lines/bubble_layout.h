#pragma once
// The layout of a chat bubble row: the sender's picture or the room for it, the bubble with
// everything the line carries in its order (author, marks, quote, content, words, transcript,
// further album members, captions, held detail, foot) and the reaction chips under it.
#include "chat_ui/src/lines/row_blocks.h"
#include "chat_ui/src/lines/row_layout.h"

namespace velto {

class BubbleMotion;

void layoutBubble(RowLayout& layout, const RowEntry& row, const RowContext& context, int width);
// Steps a bubble row easing into its height on to the height it has now, in place: its words
// keep their lines. False when it is to be laid out anew: it does not ease, or more than its
// height moves.
bool stepBubbleHeight(RowLayout& layout, BubbleMotion& motion);

// One reaction chip of a line: the count (only above 1) over the emoji, the member's own in the
// primary colours. `rise`, from 0 to 1, is how far a count that grew has risen from the chip's
// top: up by 30, growing to one and a half times its size and fading out. `tappable`: a tap
// gives one more, which a screen reader hears as the chip's hint.
RowBlock reactionChipBlock(const QString& lineId, const bubble_words::ReactionSum& sum, const RowContext& context,
                           bool tappable, std::optional<double> rise = std::nullopt);

}  // namespace velto
