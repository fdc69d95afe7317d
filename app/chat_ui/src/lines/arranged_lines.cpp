/*
 * Turns stretches of chat lines into row items and keeps the table of albums those rows are drawn
 * from. `rowsOf` reads the albums to group lines and size each album, so a stretch's albums have
 * to be taken in before its rows are built. `takeAlbums` keeps two tables in step: the album under
 * its head line's id, and the head for each member's id.
 */
#include "chat_ui/src/lines/arranged_lines.h"

#include <utility>

namespace velto {

// Keeps a reference to the set, not a copy, so the set must outlive this object and later changes
// to it show in the next arrangement.
ArrangedLines::ArrangedLines(LineRowsSource& source, const QSet<QString>& sentIds) : rows(source), sentIds_(sentIds) {}

std::vector<LineRowItem> ArrangedLines::rowsOf(const std::vector<const ChatLine*>& lines, const ChatLine* before,
                                               const std::vector<qsizetype>& positions) const {
    std::vector<LineRowItem> items;
    // Leaves room for rows that are not lines: 80 lines reserve 92 places.
    items.reserve(lines.size() + lines.size() / 8 + 2);
    const bool anyAlbum = !albums.albums.isEmpty();
    forRowsNewestFirst(lines, albums, sentIds_, before, positions, [&](const RowEntry& entry) {
        int albumSize = 0;
        // Albums are headed by lines with a file.
        if (anyAlbum && entry.line && entry.line->attachment) {
            // A size of 0 marks a row that heads no album.
            const auto album = albums.albums.constFind(entry.line->id);
            if (album != albums.albums.cend()) albumSize = int(album->size());
        }
        items.push_back(LineRowItem{entry, albumSize});
    });
    return items;
}

void ArrangedLines::takeAlbums(ChatAlbums stretch, const std::vector<QString>& goneHeads) {
    // Old heads go first, so a stretch that brings the same head again is not wiped by its own
    // clean-up. An unknown head gives an empty album and changes nothing.
    for (const QString& head : goneHeads) {
        for (const ChatLine& member : albums.albums.value(head)) albums.headOf.remove(member.id);
        albums.albums.remove(head);
    }
    if (albums.albums.isEmpty() && albums.headOf.isEmpty()) {
        albums = std::move(stretch);
        return;
    }
    // A long stretch brings more albums than were known: the known ones join its tables
    // instead. A head in both takes the stretch's album, as it would the other way round.
    if (stretch.albums.size() > albums.albums.size()) {
        // After the swap `stretch` holds the formerly known albums, so only missing keys are
        // inserted and the newer entries win. With 2 known and 50 arriving, the loop moves 2.
        std::swap(albums, stretch);
        for (auto it = stretch.albums.begin(); it != stretch.albums.end(); ++it) {
            if (!albums.albums.contains(it.key())) albums.albums.insert(it.key(), std::move(it.value()));
        }
        for (auto it = stretch.headOf.cbegin(); it != stretch.headOf.cend(); ++it) {
            if (!albums.headOf.contains(it.key())) albums.headOf.insert(it.key(), it.value());
        }
        return;
    }
    albums.albums.reserve(albums.albums.size() + stretch.albums.size());
    albums.headOf.reserve(albums.headOf.size() + stretch.headOf.size());
    // Inserting replaces the value of an existing key, so here too the stretch wins.
    for (auto it = stretch.albums.begin(); it != stretch.albums.end(); ++it) albums.albums.insert(it.key(), std::move(it.value()));
    for (auto it = stretch.headOf.cbegin(); it != stretch.headOf.cend(); ++it) albums.headOf.insert(it.key(), it.value());
}
}  // namespace velto
