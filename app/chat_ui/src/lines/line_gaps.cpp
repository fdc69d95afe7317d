#include "chat_ui/src/lines/line_gaps.h"

#include <algorithm>
#include <utility>

namespace velto {

using namespace line_reach;

LineGaps::LineGaps(LineSearch& search, ArrangedLines& rows, QObject& owner, std::function<void()> readAll)
    : search_(search), rows_(rows), owner_(owner), readAll_(std::move(readAll)) {}

bool LineGaps::looking() const {
    return search_.reading() &&
           (older_.pending() || std::any_of(gaps_.begin(), gaps_.end(), [](const Unarranged& gap) { return gap.pending(); }));
}

void LineGaps::clear() {
    older_ = {};
    gaps_.clear();
    earlierRow_ = false;
}

void LineGaps::restart(bool earlierRow, bool albumsByStretch) {
    earlierRow_ = earlierRow;
    older_ = {};
    gaps_.clear();
    unsettled_ = {};
    albumsByStretch_ = albumsByStretch;
}

void LineGaps::startAround(Unarranged under, Unarranged over, Taken unsettled) {
    unsettled_ = std::move(unsettled);
    older_ = std::move(under);
    if (!over.empty()) gaps_.push_back(std::move(over));
}

void LineGaps::arrangeFrom(qsizetype start) {
    Budget unlimited = Budget::unlimited();
    while (!gaps_.empty() && search_.newestOf(gaps_.front()) >= start) {
        search_.readAll(gaps_.front());
        arrangeGap(0, everyLine, false, unlimited);
    }
    if (!older_.empty() && search_.newestOf(older_) >= start) arrangeAllOlder();
    // The rows from `start` are arranged again on the line before them.
    while (!unsettled_.positions.empty() && unsettled_.positions.back() >= start) {
        unsettled_.lines.pop_back();
        unsettled_.positions.pop_back();
    }
}

bool LineGaps::bringIn(qsizetype position) {
    const auto gap = std::find_if(gaps_.begin(), gaps_.end(), [&](const Unarranged& g) {
        return position >= search_.oldestOf(g) && position <= search_.newestOf(g);
    });
    const bool inOlder = !older_.empty() && position <= search_.newestOf(older_);
    if (gap != gaps_.end()) {
        // Inside a long gap only the rows around the line come in; a short gap comes in whole,
        // unless the search still reads: then it reads only around the line, as a jump far into
        // lines not taken in yet does.
        const size_t g = size_t(gap - gaps_.begin());
        if (search_.reading() || search_.farIntoUnread(*gap, position)) {
            jumpWhileReading(g, position);
        } else {
            search_.readAll(gaps_[g]);
            Budget unlimited = Budget::unlimited();
            if (!splitGap(g, position)) arrangeGap(g, everyLine, false, unlimited);
        }
        return true;
    }
    if (inOlder) {
        // The line's row is among those not arranged yet, which come in first (far back, or
        // while the search reads, only those around it); its album is known then. Far into lines
        // not taken in yet, only those around it are, without copying the rest on the way.
        if (search_.reading() || search_.farIntoUnread(older_, position)) {
            jumpWhileReading(std::nullopt, position);
        } else {
            search_.readAll(older_);
            if (!jumpFarBack(position)) arrangeAllOlder();
        }
        return true;
    }
    return false;
}

void LineGaps::arrangeOlder() {
    Budget budget{keyBudget};
    arrangeOlderLines(olderStretch, budget);
}

void LineGaps::arrangeAllOlder() {
    Budget unlimited = Budget::unlimited();
    while (!gaps_.empty()) {
        search_.readAll(gaps_.front());
        arrangeGap(0, everyLine, false, unlimited);
    }
    search_.readAll(older_);
    arrangeOlderLines(everyLine, unlimited);
}

int LineGaps::gapRowOf(const Unarranged& gap) const {
    // Rows are in the order of their lines' places, newest first, and the gap lies between.
    const qsizetype newest = search_.newestOf(gap);
    const std::vector<LineRowItem>& items = rows_.rows.items();
    return int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > newest; }) -
               items.begin());
}

void LineGaps::arrangeNear(int row, int reach) {
    Budget budget{keyBudget};
    for (bool progress = true; progress && budget.left > 0;) {
        progress = false;
        for (size_t g = 0; g < gaps_.size() && !progress; ++g) {
            const int gap = gapRowOf(gaps_[g]);
            // Reading down from the rows of a jump, the gap's older end comes in under them, which
            // moves them up by as many rows; reading up to it, its newer end.
            const bool under = row >= gap && row - gap < reach;
            if (!under && !(row < gap && gap - row <= reach)) continue;
            const int before = rows_.rowCount();
            progress = arrangeGap(g, olderStretch, under, budget);
            if (under) row += rows_.rowCount() - before;
        }
    }
}

bool LineGaps::arrangeGap(size_t g, qsizetype most, bool olderEnd, Budget& budget) {
    if (g >= gaps_.size()) return false;
    Unarranged& gap = gaps_[g];
    const int row = gapRowOf(gap);
    const qint64 left = budget.left;
    if (olderEnd) {
        search_.readOlderEnd(gap, most + 1, budget);
    } else {
        search_.readNewerEnd(gap, most + 1, budget);
    }
    const Taken taken = olderEnd ? takeOldest(gap, most) : takeNewest(gap, most);
    if (gap.empty()) gaps_.erase(gaps_.begin() + qsizetype(g));
    if (taken.lines.empty()) return budget.left != left;
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(taken.lines), {});
    rows_.rows.insertAt(row, rows_.rowsOf(taken.lines, taken.before, taken.positions));
    return true;
}

bool LineGaps::splitGap(size_t g, qsizetype position) {
    const VisibleLines& lines = gaps_[g].older;
    const qsizetype size = qsizetype(lines.lines.size());
    if (size <= farJump) return false;
    const auto found = std::lower_bound(lines.positions.begin(), lines.positions.end(), position);
    if (found == lines.positions.end() || *found != position) return false;
    const qsizetype target = found - lines.positions.begin();
    // As a first jump: a stretch on either side of the line, each end where a stretch may start
    // on its own.
    const qsizetype upTo = std::min(size, stretchStart(lines.lines, std::min(size, target + olderStretch), {}).value_or(size));
    if (upTo <= target) return false;
    const qsizetype from = stretchStart(lines.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);
    const int row = gapRowOf(gaps_[g]);
    Unarranged older;
    older.older.lines.assign(lines.lines.begin(), lines.lines.begin() + from);
    older.older.positions.assign(lines.positions.begin(), lines.positions.begin() + from);
    older.before = gaps_[g].before;
    std::vector<const ChatLine*> stretch(lines.lines.begin() + from, lines.lines.begin() + upTo);
    std::vector<qsizetype> positions(lines.positions.begin() + from, lines.positions.begin() + upTo);
    const ChatLine* before = from > 0 ? lines.lines[size_t(from - 1)] : gaps_[g].before;
    // The gap keeps the lines newer than the stretch; the older ones follow it as a gap of their own.
    Unarranged& newer = gaps_[g];
    newer.older.lines.erase(newer.older.lines.begin(), newer.older.lines.begin() + upTo);
    newer.older.positions.erase(newer.older.positions.begin(), newer.older.positions.begin() + upTo);
    newer.before = stretch.back();
    size_t at = g;
    if (newer.empty()) {
        gaps_.erase(gaps_.begin() + qsizetype(g));
    } else {
        ++at;
    }
    if (!older.empty()) gaps_.insert(gaps_.begin() + qsizetype(at), std::move(older));
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(stretch), {});
    rows_.rows.insertAt(row, rows_.rowsOf(stretch, before, positions));
    return true;
}

bool LineGaps::jumpFarBack(qsizetype position) {
    if (!unsettled_.lines.empty()) {
        // The oldest rows wait for the lines under them, which go into the gap: they are
        // arranged with the newest of those first.
        Budget unlimited = Budget::unlimited();
        arrangeOlderLines(1, unlimited);
    }
    const std::vector<qsizetype>& places = older_.older.positions;
    const auto found = std::lower_bound(places.begin(), places.end(), position);
    if (found == places.end() || *found != position) return false;
    const qsizetype target = found - places.begin();
    const qsizetype end = qsizetype(places.size());
    if (end - target <= farJump) return false;
    // A stretch of lines on either side of the line, each end where a stretch may start on
    // its own, so no album reaches across either.
    const std::optional<qsizetype> upTo = stretchStart(older_.older.lines, target + olderStretch, {});
    if (!upTo || *upTo <= target) return false;
    const qsizetype from = stretchStart(older_.older.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);
    // The older lines are many and those left older than the stretch few: the gap takes the
    // older lines' room.
    Unarranged gap = std::exchange(older_, {});
    older_.older.lines.assign(gap.older.lines.begin(), gap.older.lines.begin() + *upTo);
    older_.older.positions.assign(gap.older.positions.begin(), gap.older.positions.begin() + *upTo);
    gap.older.lines.erase(gap.older.lines.begin(), gap.older.lines.begin() + *upTo);
    gap.older.positions.erase(gap.older.positions.begin(), gap.older.positions.begin() + *upTo);
    gap.before = older_.older.lines.back();
    // Older than any gap already there.
    gaps_.push_back(std::move(gap));
    Budget unlimited = Budget::unlimited();
    arrangeOlderLines(*upTo - from, unlimited);
    scheduleOlder();
    return true;
}

void LineGaps::jumpWhileReading(std::optional<size_t> g, qsizetype position) {
    Budget unlimited = Budget::unlimited();
    if (!g && !unsettled_.lines.empty()) {
        // The oldest rows wait for the lines under them, as for any jump far back.
        arrangeOlderLines(1, unlimited);
        if (older_.empty() || position > search_.newestOf(older_)) return;
    }
    Unarranged& within = g ? gaps_[*g] : older_;
    const std::optional<qsizetype> target = shownCandidate(within, position);
    if (!target) return;
    const int row = g ? gapRowOf(within) : rows_.rowCount();
    auto [under, over] = splitAround(std::exchange(within, {}), position, *target);

    // A stretch under the line, from right after a line that ends one. When none is found within
    // its share among the older lines, the rows are arranged as if nothing were under them, and
    // the oldest again once the line under them is found, as for a key far up; in a gap the
    // search reads on to the first.
    Budget share{jumpBudget / 2};
    search_.readNewerEnd(under, olderStretch + 1, share);
    Taken around = takeNewest(under, olderStretch);
    const bool unsettled = around.lines.empty() && !g && under.pending();
    if (unsettled) {
        around.lines = std::exchange(under.newer.lines, {});
        around.positions = std::exchange(under.newer.positions, {});
    } else if (around.lines.empty()) {
        search_.readNewerEnd(under, 2, unlimited);
        around = takeNewest(under, olderStretch);
    }
    // Over it, up to the rows over it when every line on the way is read and they are near;
    // otherwise a stretch, which goes on as far as the line's album run does.
    over.before = around.lines.back();
    Taken aroundOver;
    if (!over.pending() && qsizetype(over.older.lines.size()) <= farJump) {
        aroundOver = takeOldest(over, everyLine);
    } else {
        share.left += jumpBudget / 2;
        search_.readOlderEnd(over, olderStretch + 1, share);
        aroundOver = takeOldest(over, olderStretch);
        if (aroundOver.lines.empty() && !endsStretch(*around.lines.back())) {
            search_.readOlderEnd(over, 1, unlimited);
            aroundOver = takeOldest(over, olderStretch);
        }
    }
    append(around, aroundOver);
    if (unsettled) unsettled_ = upToStretchEnd(around);
    putAround(g, std::move(under), std::move(over));
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(around.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(around.lines, around.before, around.positions);
    if (!g && older_.empty() && earlierRow_) items.push_back(earlierRowItem());
    rows_.rows.insertAt(row, std::move(items));
    scheduleOlder();
}

std::optional<qsizetype> LineGaps::shownCandidate(const Unarranged& within, qsizetype position) {
    const VisibleLines& all = search_.candidates();
    const auto place = std::lower_bound(all.positions.begin(), all.positions.end(), position);
    if (place == all.positions.end() || *place != position) return std::nullopt;
    const qsizetype target = place - all.positions.begin();
    if (target >= within.pendingFrom && target < within.pendingTo) {
        Budget one{readCost};
        if (!search_.shows(target, one)) return std::nullopt;
        return target;
    }
    const auto isKnown = [&](const VisibleLines& known) { return std::binary_search(known.positions.begin(), known.positions.end(), position); };
    if (!isKnown(within.older) && !isKnown(within.newer)) return std::nullopt;
    return target;
}

void LineGaps::putAround(std::optional<size_t> g, Unarranged under, Unarranged over) {
    if (g) {
        // In the gap's place, newest first.
        gaps_.erase(gaps_.begin() + qsizetype(*g));
        if (!under.empty()) gaps_.insert(gaps_.begin() + qsizetype(*g), std::move(under));
        if (!over.empty()) gaps_.insert(gaps_.begin() + qsizetype(*g), std::move(over));
    } else {
        older_ = std::move(under);
        // Older than any gap already there.
        if (!over.empty()) gaps_.push_back(std::move(over));
    }
}

int LineGaps::settleOldestRows(Taken& taken) {
    const Taken unsettled = std::exchange(unsettled_, {});
    if (unsettled.lines.empty() || taken.lines.empty()) return rows_.rowCount();
    std::vector<QString> goneHeads;
    for (const ChatLine* line : unsettled.lines) {
        if (rows_.albums.albums.contains(line->id)) goneHeads.push_back(line->id);
    }
    rows_.takeAlbums({}, goneHeads);
    append(taken, unsettled);
    // Their rows, and the day row over the newest of them, are the last rows.
    const qsizetype newest = unsettled.positions.back();
    const std::vector<LineRowItem>& items = rows_.rows.items();
    return int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > newest; }) -
               items.begin());
}

void LineGaps::arrangeOlderLines(qsizetype most, Budget& budget) {
    if (older_.empty()) return;
    search_.readNewerEnd(older_, most + 1, budget);
    Taken taken = takeNewest(older_, most);
    if (taken.lines.empty() && !older_.empty()) return;
    const int from = settleOldestRows(taken);
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(taken.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(taken.lines, taken.before, taken.positions);
    if (older_.empty() && earlierRow_) items.push_back(earlierRowItem());
    if (from < rows_.rowCount()) {
        // Only the rows of the lines arranged again are compared; the older ones come in behind.
        const qsizetype oldestShown = rows_.rows.items().back().entry.position;
        const auto older = std::partition_point(items.begin(), items.end(),
                                                [&](const LineRowItem& item) { return item.entry.position >= oldestShown; });
        std::vector<LineRowItem> olderRows(std::make_move_iterator(older), std::make_move_iterator(items.end()));
        items.erase(older, items.end());
        rows_.rows.setBack(from, std::move(items));
        items = std::move(olderRows);
    }
    rows_.rows.append(std::move(items));
}

void LineGaps::scheduleOlder() {
    // The rest comes in while the loop is idle, a slice at a time, outwards from the rows of a
    // jump or a search far up: by turns the gap over them, from its older end, and the older
    // lines under them.
    if ((older_.empty() && gaps_.empty()) || olderScheduled_) return;
    olderScheduled_ = true;
    QMetaObject::invokeMethod(&owner_, [this] {
        olderScheduled_ = false;
        const bool wasLooking = looking();
        Budget budget{idleBudget};
        idleUnder_ = !idleUnder_;
        if (gaps_.empty() || (idleUnder_ && !older_.empty())) {
            arrangeOlderLines(olderStretch, budget);
        } else {
            arrangeGap(gaps_.size() - 1, olderStretch, true, budget);
        }
        // The list says nothing matches only once every line was read.
        if (wasLooking && !looking()) readAll_();
        scheduleOlder();
    }, Qt::QueuedConnection);
}

}  // namespace velto
