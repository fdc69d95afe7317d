#pragma once
// What a line's row draws of its transcript under its content. A recording on the service whose
// transcript is shared in pieces shows its progress: the words so far and a status line with
// its words, a mark or a ring, and the Cancel or Transcribe buttons. A recording whose words are
// written on this device shows a spinner and "Transcribing on this device…" with Cancel while
// they are written (a ring filling with the percent while they are written again), or a stop
// mark and "Transcribing stopped" with Transcribe after the member cancelled.
#include "chat_ui/src/lines/row_blocks.h"

#include <optional>

namespace velto {

// Whether the line's transcript is drawn as shared progress.
bool showsTranscriptProgress(const ChatLine& line);

// The transcript text of the line, as far as it came; none when there is none yet.
std::optional<RowBlock> transcriptWordsBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                             double width);

// The status line; none when there is nothing to say. Laying out a line kept only here starts
// this device's words of it; the list joins shared ones for the rows it shows.
std::optional<RowBlock> transcriptStatusBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                              double width);

}  // namespace velto
