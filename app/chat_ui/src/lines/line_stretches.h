#pragma once
// The visible lines of an open chat that have no rows yet, and the stretches the line model
// takes from them to arrange: the values its search, its gaps and its newest rows share, and how
// far each step may reach.
#include "chat_ui/src/lines/line_arrangement.h"

#include <limits>
#include <utility>
#include <vector>

namespace velto::line_reach {

// Rows a chat opens with; more than a tall window shows.
constexpr qsizetype openingLines = 120;
// Older lines arranged in one go, when the view nears them or the loop is idle.
constexpr qsizetype olderStretch = 1500;
// How far back from the first changed line a stretch may start, to end an album run cleanly.
constexpr qsizetype longestLookBack = 512;
// A jump to a line with more unarranged lines than this between it and the arranged rows
// arranges only the rows around it; nearer, everything on the way is arranged at once.
constexpr qsizetype farJump = 20'000;
// As many lines as there may be: a stretch with no bound.
constexpr qsizetype everyLine = std::numeric_limits<qsizetype>::max() / 2;
// What the search reads while one key is drawn, and in one turn of the idle loop, counted in
// lines read against its words, a few milliseconds' worth; a line already found or ruled out
// costs a sixty-fourth of one.
constexpr qint64 readCost = 64;
constexpr qint64 keyBudget = 12'000 * readCost;
constexpr qint64 idleBudget = 8'000 * readCost;
// What a jump reads around its line while the search reads, half of it on either side: little,
// as the view reads on around the line, as far as for a key, once it draws the rows there.
constexpr qint64 jumpBudget = keyBudget / 8;

}  // namespace velto::line_reach

namespace velto {

// How much reading one turn may still do; a line read against the words costs more than
// one a shorter word ruled out already.
struct Budget {
    qint64 left = 0;
    static Budget unlimited() { return {std::numeric_limits<qint64>::max()}; }
};

// Visible lines not arranged yet, oldest first: those known to be shown at either end, and
// between them the candidates [pendingFrom, pendingTo) the search has not read yet. With
// none pending, every known line is in `older`. `before` is the line of the row just older
// than them (none at the start of the chat).
struct Unarranged {
    VisibleLines older;
    qsizetype pendingFrom = 0;
    qsizetype pendingTo = 0;
    VisibleLines newer;
    const ChatLine* before = nullptr;
    bool pending() const { return pendingFrom < pendingTo; }
    bool empty() const { return older.lines.empty() && !pending() && newer.lines.empty(); }
};

// A stretch of known lines taken from either end to be arranged, with the line just older.
struct Taken {
    std::vector<const ChatLine*> lines;
    std::vector<qsizetype> positions;
    const ChatLine* before = nullptr;
};

// Whether a stretch arranged on its own may start right after the line: it ends any run of
// album pictures.
inline bool endsStretch(const ChatLine& line) { return !line.attachment; }

// Where a stretch arranged on its own must start, at or before `from`: right after a line
// that has a row and no file, so no run of album pictures reaches across the start.
std::optional<qsizetype> stretchStart(const std::vector<const ChatLine*>& lines, qsizetype from, const ChatAlbums& albums);

// Once nothing is pending, the known lines are one stretch.
void joinKnown(VisibleLines& older, VisibleLines& newer);

// Up to about `most` lines from the newer end, starting where a stretch may start on its own
// (right after a known line without a file, or at the start of the chat).
Taken takeNewest(Unarranged& lines, qsizetype most);
// Up to about `most` lines from the older end, ending where the next stretch may start.
Taken takeOldest(Unarranged& lines, qsizetype most);

// The lines of `lines` at and under the line at `position`, the candidate `target`, and those
// over it, each still read outwards from it.
std::pair<Unarranged, Unarranged> splitAround(const Unarranged& lines, qsizetype position, qsizetype target);

// Adds the lines of `more`, newer than those of `taken`, to them.
void append(Taken& taken, const Taken& more);

// The lines of `taken` up to the first that ends a stretch: those the rows of an album run
// arranged before the line under them was known may reach under.
Taken upToStretchEnd(const Taken& taken);

}  // namespace velto
