#pragma once
// The status line of a transcript written on this device, under the line's content: a spinner
// and "Transcribing on this device…" with Cancel while the words are written (a ring filling
// with the percent while they are written again), or a stop mark and "Transcribing stopped"
// with Transcribe after the member cancelled.
#include "chat_ui/src/lines/row_blocks.h"

#include <optional>

namespace velto {

// None when nothing of the line's transcript is written here. Showing a line kept only on
// this device starts its transcript when it wants one.
std::optional<RowBlock> transcriptStatusBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                              double width);

}  // namespace velto
