#pragma once
// Turns the difference between two snapshots of a list into the steps an item model announces
// to its views: rows removed, moved, inserted and changed. Items are matched by a key, unique
// within a snapshot (a chat line's id), and a matched pair counts as changed when the "same"
// function says no (pointer identity for shared pointers, equality for records). SnapshotModel
// applies the steps, so an arriving line is one inserted row and the views keep their scroll
// position, focus and selection.
//
// Cost: the common head and tail of the two lists are matched in one pass without hashing; the
// rest through a hash of keys. A list that changes in many places at once (more than
// maxStructuralSteps runs of rows removed, moved or inserted) is announced as a reset instead.
#include <QtGlobal>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velto {

struct SnapshotStep {
    enum class Kind { Remove, Move, Insert, Change };
    Kind kind;
    // Remove: the first of `count` rows of the current list. Move: the one row moved.
    // Insert: where the new snapshot's rows [row, row + count) go. Change: the first of `count`
    // rows of the new snapshot whose items changed.
    qsizetype row;
    qsizetype count = 1;
    // Move: the row it goes in front of, counted before the move (Qt's destination row).
    qsizetype to = 0;

    bool operator==(const SnapshotStep&) const = default;
};

struct SnapshotDiff {
    // Removals, moves and insertions in the order they are applied, each counted on the list as
    // the steps before it left it; then the changes, counted on the new snapshot.
    std::vector<SnapshotStep> steps;
    // Too different to announce row by row: the views are told the list was replaced.
    bool reset = false;
};

constexpr int maxStructuralSteps = 64;

// The steps for an old list of matchOfOld.size() items, where matchOfOld[i] is the old item's row
// in the new snapshot of `newSize` items (or -1 when it is gone), and `changedRows` are the rows
// of the new snapshot whose matched item changed.
SnapshotDiff planSnapshotSteps(const std::vector<qsizetype>& matchOfOld, qsizetype newSize,
                               std::vector<qsizetype> changedRows);

template <typename Item, typename KeyOf, typename Same>
SnapshotDiff diffSnapshots(const std::vector<Item>& before, const std::vector<Item>& after, const KeyOf& keyOf,
                           const Same& same) {
    const auto n = qsizetype(before.size());
    const auto m = qsizetype(after.size());
    std::vector<qsizetype> matchOfOld(size_t(n), -1);
    std::vector<qsizetype> changedRows;
    const auto match = [&](qsizetype oldRow, qsizetype newRow) {
        matchOfOld[size_t(oldRow)] = newRow;
        if (!same(before[size_t(oldRow)], after[size_t(newRow)])) changedRows.push_back(newRow);
    };

    qsizetype head = 0;
    while (head < n && head < m && keyOf(before[size_t(head)]) == keyOf(after[size_t(head)])) {
        match(head, head);
        ++head;
    }
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head &&
           keyOf(before[size_t(n - 1 - tail)]) == keyOf(after[size_t(m - 1 - tail)])) {
        match(n - 1 - tail, m - 1 - tail);
        ++tail;
    }

    using Key = std::decay_t<decltype(keyOf(after.front()))>;
    std::unordered_map<Key, qsizetype> newRowOfKey;
    newRowOfKey.reserve(size_t(m - head - tail));
    for (qsizetype row = head; row < m - tail; ++row) {
        if (!newRowOfKey.try_emplace(keyOf(after[size_t(row)]), row).second) return {{}, true};
    }
    for (qsizetype row = head; row < n - tail; ++row) {
        const auto found = newRowOfKey.find(keyOf(before[size_t(row)]));
        if (found == newRowOfKey.end()) continue;
        match(row, found->second);
        // A key the old list held twice matches once; its second row counts as removed.
        newRowOfKey.erase(found);
    }
    return planSnapshotSteps(matchOfOld, m, std::move(changedRows));
}

}  // namespace velto
