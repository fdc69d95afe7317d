#pragma once
// Which lines of a conversation the page draws together as one album: media lines added to
// another media line, and runs of close media lines from one sender. Worked out from the lines
// alone, in one pass each, whenever the page lays out its lines.
#include "chat_simple/src/models/chat_line.h"

#include <QHash>
#include <vector>

namespace velto {

class ChatLines;

struct ChatAlbums {
    // Head line id → the album's lines, head first, then in conversation order.
    QHash<QString, std::vector<ChatLine>> albums;
    // Id of every other album line → its head's id.
    QHash<QString, QString> headOf;

    std::vector<ChatLine> of(const ChatLine& line) const { return albums.value(line.id); }
    QString shownIn(const QString& lineId) const { return headOf.value(lineId, lineId); }
};

ChatAlbums chatAlbums(const ChatLines& lines);
ChatAlbums chatAlbums(const std::vector<ChatLine>& lines);
bool isAlbumMedia(const ChatLine& line);
bool groupsAsMedia(const ChatLine& line);

}  // namespace velto
