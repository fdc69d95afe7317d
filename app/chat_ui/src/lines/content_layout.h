#pragma once
// What a chat line carries besides its words, as blocks of a bubble: its voice note, its
// attachment (a picture, a video, a sound, a shared conversation or another file) and its
// location card; the album grid of two to four cells; and the invitation and delete-request
// cards. Pictures come from the picture loader as far as they have arrived.
#include "chat_ui/src/lines/row_blocks.h"

#include <optional>
#include <vector>

namespace velto {

QFont rowFont(const RowContext& context, const TextStyle& style);

// At least two lines, every one a picture or video of an album.
bool isGridAlbum(const std::vector<const ChatLine*>& lines);

// Whether the line's voice note shows as a recording card: the member's own, on the service, in
// their own chats (Yourself, this device, a circle box), while a recording card can be had.
bool asRecordingCard(const RowContext& context, const ChatLine& line);

// The content view of a line inside a bubble; none when it carries nothing but words.
std::optional<RowBlock> contentBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth);
// One grid cell's content: the line's picture or video tile.
void placeCell(RowLayout& layout, const ChatLine& line, const RowContext& context, const QColor& ink, const QRectF& cell);
// The album as a grid of cells, each its own line's touches and reaction badge.
RowBlock albumGridBlock(const std::vector<const ChatLine*>& lines, const RowContext& context, const QColor& ink, double maxWidth);

// The location card: the map band, its words and its two actions.
RowBlock locationCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double width);

// The cards standing in place of a line's words.
RowBlock inviteCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth);
// A request for the member's location (or of theirs for the friend's), in a friend chat.
RowBlock locationRequestCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth);
RowBlock deleteRequestCardBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double maxWidth);

}  // namespace velto
