#include "chat_ui/src/lines/line_stretches.h"

#include <algorithm>
#include <utility>

namespace velto {

using namespace line_reach;

namespace {

// Where a stretch taken from the newer end of known lines may start, at or near `from` (at
// least 1): right after a line that ends a stretch; the size when there is none.
qsizetype startAfterKnown(const std::vector<const ChatLine*>& lines, qsizetype from) {
    const qsizetype size = qsizetype(lines.size());
    for (qsizetype start = std::min(from, size); start >= 1; --start) {
        if (endsStretch(*lines[size_t(start - 1)])) return start;
    }
    for (qsizetype start = from + 1; start < size; ++start) {
        if (endsStretch(*lines[size_t(start - 1)])) return start;
    }
    return size;
}

// Where a stretch taken from the older end of known lines may end, at or near `upTo`: on a
// line that ends a stretch; 0 when there is none.
qsizetype endBeforeUnread(const std::vector<const ChatLine*>& lines, qsizetype upTo) {
    const qsizetype size = qsizetype(lines.size());
    for (qsizetype end = std::min(upTo, size); end >= 1; --end) {
        if (endsStretch(*lines[size_t(end - 1)])) return end;
    }
    for (qsizetype end = upTo + 1; end <= size; ++end) {
        if (endsStretch(*lines[size_t(end - 1)])) return end;
    }
    return 0;
}

}  // namespace

std::optional<qsizetype> stretchStart(const std::vector<const ChatLine*>& lines, qsizetype from, const ChatAlbums& albums) {
    qsizetype start = from;
    while (start > 0) {
        const ChatLine& before = *lines[size_t(start - 1)];
        if (!before.attachment && hasOwnRow(before, albums, {})) return start;
        if (from - start >= longestLookBack) return std::nullopt;
        --start;
    }
    return start;
}

void joinKnown(VisibleLines& older, VisibleLines& newer) {
    if (newer.lines.empty()) return;
    if (older.lines.empty()) {
        older.lines = std::exchange(newer.lines, {});
        older.positions = std::exchange(newer.positions, {});
        return;
    }
    older.lines.insert(older.lines.end(), newer.lines.begin(), newer.lines.end());
    older.positions.insert(older.positions.end(), newer.positions.begin(), newer.positions.end());
    newer = {};
}

Taken takeNewest(Unarranged& lines, qsizetype most) {
    Taken taken;
    const bool pending = lines.pending();
    VisibleLines& known = pending ? lines.newer : lines.older;
    const qsizetype size = qsizetype(known.lines.size());
    if (size == 0) return taken;
    qsizetype cut = 0;
    if (pending) {
        // The lines under the stretch are not all read yet: it starts right after a known line.
        cut = startAfterKnown(known.lines, std::max<qsizetype>(1, size - most));
        if (cut >= size) return taken;
    } else if (most < size) {
        cut = stretchStart(known.lines, size - most, {}).value_or(0);
    }
    taken.before = cut > 0 ? known.lines[size_t(cut - 1)] : lines.before;
    if (cut == 0) {
        // The last stretch takes the rest whole.
        taken.lines = std::exchange(known.lines, {});
        taken.positions = std::exchange(known.positions, {});
        return taken;
    }
    taken.lines.assign(known.lines.begin() + cut, known.lines.end());
    taken.positions.assign(known.positions.begin() + cut, known.positions.end());
    known.lines.resize(size_t(cut));
    known.positions.resize(size_t(cut));
    return taken;
}

Taken takeOldest(Unarranged& lines, qsizetype most) {
    Taken taken;
    VisibleLines& known = lines.older;
    const qsizetype size = qsizetype(known.lines.size());
    if (size == 0) return taken;
    qsizetype end = size;
    if (lines.pending()) {
        // The lines over the stretch are not all read yet: it ends on a line the next may start after.
        end = endBeforeUnread(known.lines, std::min(most, size));
        if (end == 0) return taken;
    } else if (most < size) {
        // The stretch ends where the next may start on its own; with no such place near, the
        // rest comes whole.
        end = stretchStart(known.lines, most, {}).value_or(0);
        if (end == 0) end = size;
    }
    taken.before = lines.before;
    taken.lines.assign(known.lines.begin(), known.lines.begin() + end);
    taken.positions.assign(known.positions.begin(), known.positions.begin() + end);
    lines.before = taken.lines.back();
    known.lines.erase(known.lines.begin(), known.lines.begin() + end);
    known.positions.erase(known.positions.begin(), known.positions.begin() + end);
    return taken;
}

std::pair<Unarranged, Unarranged> splitAround(const Unarranged& lines, qsizetype position, qsizetype target) {
    Unarranged under;
    Unarranged over;
    const auto split = [&](const VisibleLines& known, VisibleLines& low, VisibleLines& high) {
        const auto cut = std::upper_bound(known.positions.begin(), known.positions.end(), position) - known.positions.begin();
        low.lines.assign(known.lines.begin(), known.lines.begin() + cut);
        low.positions.assign(known.positions.begin(), known.positions.begin() + cut);
        high.lines.assign(known.lines.begin() + cut, known.lines.end());
        high.positions.assign(known.positions.begin() + cut, known.positions.end());
    };
    split(lines.older, under.older, over.older);
    split(lines.newer, under.newer, over.newer);
    under.before = lines.before;
    under.pendingFrom = lines.pendingFrom;
    under.pendingTo = std::clamp(target + 1, lines.pendingFrom, lines.pendingTo);
    over.pendingFrom = under.pendingTo;
    over.pendingTo = lines.pendingTo;
    if (!under.pending()) joinKnown(under.older, under.newer);
    if (!over.pending()) joinKnown(over.older, over.newer);
    return {std::move(under), std::move(over)};
}

void append(Taken& taken, const Taken& more) {
    taken.lines.insert(taken.lines.end(), more.lines.begin(), more.lines.end());
    taken.positions.insert(taken.positions.end(), more.positions.begin(), more.positions.end());
}

Taken upToStretchEnd(const Taken& taken) {
    const auto ends = std::find_if(taken.lines.begin(), taken.lines.end(), [](const ChatLine* line) { return endsStretch(*line); });
    const qsizetype count = ends == taken.lines.end() ? qsizetype(taken.lines.size()) : ends - taken.lines.begin() + 1;
    Taken upTo;
    upTo.lines.assign(taken.lines.begin(), taken.lines.begin() + count);
    upTo.positions.assign(taken.positions.begin(), taken.positions.begin() + count);
    return upTo;
}

}  // namespace velto
