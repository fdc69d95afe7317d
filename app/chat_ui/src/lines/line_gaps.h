#pragma once
// The visible lines of an open chat that have no rows yet: the older ones under the arranged
// rows, arranged a stretch at a time when the view reaches them or the loop is idle, and after
// a jump far back the gaps between arranged rows, which fill from whichever end the view nears
// and, while the loop is idle, from their older end by turns with the older lines. A jump into
// a long gap splits it around its line. The line model arranges its newest rows itself and
// leaves the rest here.
#include "chat_ui/src/lines/arranged_lines.h"
#include "chat_ui/src/lines/line_search.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class LineGaps {
public:
    // `owner` runs the idle turns; `readAll` is called once an idle turn read the last line the
    // search had left.
    LineGaps(LineSearch& search, ArrangedLines& rows, QObject& owner, std::function<void()> readAll);

    bool hasOlder() const { return !older_.empty(); }
    const Unarranged& older() const { return older_; }
    // Whether the search still has lines to read here.
    bool looking() const;
    // The row just older than the rows missing after a jump far back, or -1 when none are.
    int gapRow() const { return gaps_.empty() ? -1 : gapRowOf(gaps_.front()); }
    // Whether the oldest rows end with the "Load earlier messages" row.
    bool earlierRow() const { return earlierRow_; }
    // Whether the albums of the older lines are found as their stretches are arranged.
    bool albumsByStretch() const { return albumsByStretch_; }

    // Drops every unarranged line: the chat went.
    void clear();
    // Drops every unarranged line before the rows are arranged anew.
    void restart(bool earlierRow, bool albumsByStretch);
    // The lines under the newest rows, once those are arranged.
    void setOlder(Unarranged older) { older_ = std::move(older); }
    // After rows arranged around the view's place: the lines under them, those between them
    // and the newest rows, and the lines of their oldest rows when nothing under them was known.
    void startAround(Unarranged under, Unarranged over, Taken unsettled);
    // Arranges every row missing from `start` on, as the lines there changed.
    void arrangeFrom(qsizetype start);

    // Arranges the next stretch of older rows, every row still missing, or those within
    // `reach` rows of `row` (the view's bottom row), so the view never draws across a gap.
    void arrangeOlder();
    void arrangeAllOlder();
    void arrangeNear(int row, int reach);
    // Brings in the rows around the line at `position` when it is among the unarranged lines;
    // whether it was (its row may then have come in).
    bool bringIn(qsizetype position);
    void scheduleOlder();

private:
    int gapRowOf(const Unarranged& gap) const;
    // Arranges up to about `most` older lines.
    void arrangeOlderLines(qsizetype most, Budget& budget);
    // Adds the lines of the oldest rows, when they were arranged before the line under them was
    // known, to `taken`, the stretch found under them, which is arranged in their place: the row
    // theirs start at, or the row count when there are none.
    int settleOldestRows(Taken& taken);
    // Arranges up to `most` lines of a gap, from its older or its newer end; whether it read or
    // arranged any.
    bool arrangeGap(size_t gap, qsizetype most, bool olderEnd, Budget& budget);
    // A jump to a line far inside a gap: arranges the rows around it and leaves the gap's lines
    // on either side as two gaps. False when the gap is not long enough to be worth it.
    bool splitGap(size_t gap, qsizetype position);
    // A jump to a line far among the older ones: arranges the rows around it, and the lines
    // between them and the arranged rows become the gap. False when the jump is not far.
    bool jumpFarBack(qsizetype position);
    // A jump while the search reads, or far into lines not read yet, to a line among the older
    // lines (no gap) or in a gap: reads and arranges a stretch around the line, and leaves the
    // rest on either side as the gap or older lines it was among. Nothing comes in when the
    // search hides the line.
    void jumpWhileReading(std::optional<size_t> gap, qsizetype position);
    // The candidate of the line at `position` among `within`, unless the search hides it or it
    // is not there.
    std::optional<qsizetype> shownCandidate(const Unarranged& within, qsizetype position);
    // Puts the lines left under and over the rows of a jump back in the gap `gap` was, or as the
    // older lines and the oldest gap.
    void putAround(std::optional<size_t> gap, Unarranged under, Unarranged over);

    LineSearch& search_;
    ArrangedLines& rows_;
    QObject& owner_;
    std::function<void()> readAll_;
    // The visible lines older than the arranged rows.
    Unarranged older_;
    // The visible lines between arranged rows after far jumps, newest first.
    std::vector<Unarranged> gaps_;
    bool olderScheduled_ = false;
    // The idle loop takes turns between the gap over the view's rows and the older lines under them.
    bool idleUnder_ = false;
    bool earlierRow_ = false;
    // The lines of the oldest rows, arranged while no line under them was known as if there
    // were none, up to the first that ends a stretch: the rows of an album run that may reach
    // under them, arranged again with the lines found there.
    Taken unsettled_;
    bool albumsByStretch_ = false;
};

}  // namespace velto
