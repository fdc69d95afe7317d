#include "toolkit_core/src/snapshot_diff.h"

#include <algorithm>

namespace velto {

namespace {

// Marks the longest run of `rows` (not necessarily adjacent) that rises: those items keep their
// place and the others move. O(k log k); a list already in order is seen in one pass.
std::vector<char> longestRisingRun(const std::vector<qsizetype>& rows) {
    const size_t k = rows.size();
    std::vector<char> inRun(k, 1);
    if (std::is_sorted(rows.begin(), rows.end())) return inRun;
    std::vector<size_t> endOfLength;          // the index ending the best run of each length
    std::vector<size_t> previous(k, size_t(-1));
    for (size_t i = 0; i < k; ++i) {
        const auto place = std::lower_bound(endOfLength.begin(), endOfLength.end(), rows[i],
                                            [&](size_t end, qsizetype row) { return rows[end] < row; });
        if (place != endOfLength.begin()) previous[i] = *(place - 1);
        if (place == endOfLength.end()) {
            endOfLength.push_back(i);
        } else {
            *place = i;
        }
    }
    std::fill(inRun.begin(), inRun.end(), 0);
    for (size_t i = endOfLength.back(); i != size_t(-1); i = previous[i]) inRun[i] = 1;
    return inRun;
}

void addRuns(std::vector<SnapshotStep>& steps, SnapshotStep::Kind kind, const std::vector<qsizetype>& sortedRows) {
    for (size_t i = 0; i < sortedRows.size();) {
        size_t end = i + 1;
        while (end < sortedRows.size() && sortedRows[end] == sortedRows[end - 1] + 1) ++end;
        steps.push_back({kind, sortedRows[i], qsizetype(end - i)});
        i = end;
    }
}

qsizetype positionOf(const std::vector<qsizetype>& list, qsizetype value) {
    return qsizetype(std::find(list.begin(), list.end(), value) - list.begin());
}

}  // namespace

SnapshotDiff planSnapshotSteps(const std::vector<qsizetype>& matchOfOld, qsizetype newSize,
                               std::vector<qsizetype> changedRows) {
    SnapshotDiff diff;
    auto& steps = diff.steps;
    const auto tooMany = [&] { return steps.size() > size_t(maxStructuralSteps); };

    // Removals from the back, so that each counts on the list as it still is.
    std::vector<qsizetype> gone;
    for (size_t row = 0; row < matchOfOld.size(); ++row) {
        if (matchOfOld[row] < 0) gone.push_back(qsizetype(row));
    }
    std::vector<SnapshotStep> removals;
    addRuns(removals, SnapshotStep::Kind::Remove, gone);
    steps.assign(removals.rbegin(), removals.rend());
    if (tooMany()) return {{}, true};

    // What stays, as rows of the new snapshot in the old order.
    std::vector<qsizetype> kept;
    kept.reserve(matchOfOld.size() - gone.size());
    std::vector<char> isKept(size_t(newSize), 0);
    for (qsizetype newRow : matchOfOld) {
        if (newRow < 0) continue;
        kept.push_back(newRow);
        isKept[size_t(newRow)] = 1;
    }

    // Items outside the longest rising run move, in new order, each to just behind the kept item
    // that comes before it in the new snapshot; the run itself stays, so the moves are few.
    const std::vector<char> staying = longestRisingRun(kept);
    std::vector<qsizetype> moving;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!staying[i]) moving.push_back(kept[i]);
    }
    if (steps.size() + moving.size() > size_t(maxStructuralSteps)) return {{}, true};
    std::sort(moving.begin(), moving.end());
    for (qsizetype newRow : moving) {
        const qsizetype from = positionOf(kept, newRow);
        kept.erase(kept.begin() + from);
        qsizetype before = newRow - 1;
        while (before >= 0 && !isKept[size_t(before)]) --before;
        const qsizetype to = before < 0 ? 0 : positionOf(kept, before) + 1;
        kept.insert(kept.begin() + to, newRow);
        if (to != from) steps.push_back({SnapshotStep::Kind::Move, from, 1, to < from ? to : to + 1});
    }

    // Insertions in new order: everything in front of a new row is then already in place.
    std::vector<qsizetype> added;
    for (qsizetype row = 0; row < newSize; ++row) {
        if (!isKept[size_t(row)]) added.push_back(row);
    }
    addRuns(steps, SnapshotStep::Kind::Insert, added);
    if (tooMany()) return {{}, true};

    std::sort(changedRows.begin(), changedRows.end());
    addRuns(steps, SnapshotStep::Kind::Change, changedRows);
    return diff;
}

}  // namespace velto
