#pragma once
// The rows the line model has arranged so far, as its view reads them, and the albums found
// with their lines: what its newest rows, its gaps and its jumps all add rows to.
#include "chat_ui/src/lines/line_rows_model.h"
#include "chat_ui/src/lines/line_stretches.h"

#include <QSet>
#include <vector>

namespace velto {

struct ArrangedLines {
    // `sentIds` are the lines just sent, which keep their own rows; read at each arrangement.
    ArrangedLines(LineRowsSource& source, const QSet<QString>& sentIds);

    // The rows of a stretch of shown lines, newest first, as the model holds them.
    std::vector<LineRowItem> rowsOf(const std::vector<const ChatLine*>& lines, const ChatLine* before,
                                    const std::vector<qsizetype>& positions) const;
    std::vector<LineRowItem> rowsOf(const Taken& taken) const { return rowsOf(taken.lines, taken.before, taken.positions); }
    // Takes in the albums of a stretch, after dropping those headed by `goneHeads`.
    void takeAlbums(ChatAlbums stretch, const std::vector<QString>& goneHeads);
    int rowCount() const { return rows.rowCount(); }

    LineRowsModel rows;
    ChatAlbums albums;

private:
    const QSet<QString>& sentIds_;
};

// The "Load earlier messages" row under the oldest rows.
inline LineRowItem earlierRowItem() { return LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0}; }

}  // namespace velto
