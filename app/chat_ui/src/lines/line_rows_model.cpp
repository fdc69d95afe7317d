#include "chat_ui/src/lines/line_rows_model.h"

#include "toolkit_core/src/snapshot_diff.h"

#include <algorithm>

namespace velto {

bool LineRowItem::operator==(const LineRowItem& other) const {
    if (entry.kind != other.entry.kind || entry.first != other.entry.first || entry.day != other.entry.day ||
        albumSize != other.albumSize) {
        return false;
    }
    if (entry.line == other.entry.line) return true;
    return entry.line && other.entry.line && *entry.line == *other.entry.line;
}

LineRowsModel::LineRowsModel(LineRowsSource& source, QObject* parent) : SnapshotRows(parent), source_(source) {}

int LineRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

bool LineRowsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && source_.hasOlder(); }

void LineRowsModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) source_.arrangeOlder();
}

QVariant LineRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return source_.rowText(at(index.row()));
    return {};
}

void LineRowsModel::setRows(std::vector<LineRowItem> rows) {
    if (rows_.empty()) return resetRows(std::move(rows));
    setFront(qsizetype(rows_.size()), std::move(rows));
}

void LineRowsModel::resetRows(std::vector<LineRowItem> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void LineRowsModel::setFront(qsizetype count, std::vector<LineRowItem> front) {
    count = std::min(count, qsizetype(rows_.size()));
    const std::vector<LineRowItem> before(rows_.begin(), rows_.begin() + count);
    const auto keyOf = [](const LineRowItem& item) { return item.entry.key(); };
    const SnapshotDiff diff = diffSnapshots(before, front, keyOf, std::equal_to<LineRowItem>());
    if (diff.reset) {
        beginResetModel();
        rows_.erase(rows_.begin(), rows_.begin() + count);
        rows_.insert(rows_.begin(), front.begin(), front.end());
        endResetModel();
        return;
    }
    // The steps count rows from the top of the list, which is where the front starts.
    for (const SnapshotStep& step : diff.steps) applyStep(step, front);
    // Every front row now holds the key it shows; the new items also bring the changed ones.
    std::move(front.begin(), front.end(), rows_.begin());
    for (const SnapshotStep& step : diff.steps) {
        if (step.kind == SnapshotStep::Kind::Change) {
            emit dataChanged(index(int(step.row)), index(int(step.row + step.count - 1)));
        }
    }
}

void LineRowsModel::append(std::vector<LineRowItem> rows) {
    if (rows.empty()) return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    if (rows.size() > rows_.size() && rows.capacity() >= rows.size() + rows_.size()) {
        // A long stretch of older rows: the few rows shown so far go in front of it, in the room
        // it has, rather than the whole stretch being moved into new room behind them.
        rows.insert(rows.begin(), std::make_move_iterator(rows_.begin()), std::make_move_iterator(rows_.end()));
        rows_ = std::move(rows);
    } else {
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    endInsertRows();
}

void LineRowsModel::insertAt(int row, std::vector<LineRowItem> rows) {
    if (rows.empty()) return;
    beginInsertRows({}, row, row + int(rows.size()) - 1);
    rows_.insert(rows_.begin() + row, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void LineRowsModel::dropFrom(int row) {
    if (row >= int(rows_.size())) return;
    beginRemoveRows({}, row, int(rows_.size()) - 1);
    rows_.erase(rows_.begin() + row, rows_.end());
    endRemoveRows();
}

void LineRowsModel::setBack(int row, std::vector<LineRowItem> back) {
    row = std::min(row, int(rows_.size()));
    const std::vector<LineRowItem> before(rows_.begin() + row, rows_.end());
    const auto keyOf = [](const LineRowItem& item) { return item.entry.key(); };
    const SnapshotDiff diff = diffSnapshots(before, back, keyOf, std::equal_to<LineRowItem>());
    if (diff.reset) {
        beginResetModel();
        rows_.resize(size_t(row));
        rows_.insert(rows_.end(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
        endResetModel();
        return;
    }
    // The steps count rows from `row`; applied to the whole list they take the rows over it as
    // they stand, and the new items stand at the same places behind as many empty ones.
    std::vector<LineRowItem> next(static_cast<size_t>(row));
    next.insert(next.end(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
    for (SnapshotStep step : diff.steps) {
        step.row += row;
        step.to += row;
        applyStep(step, next);
    }
    std::move(next.begin() + row, next.end(), rows_.begin() + row);
    for (const SnapshotStep& step : diff.steps) {
        if (step.kind == SnapshotStep::Kind::Change) {
            emit dataChanged(index(int(row + step.row)), index(int(row + step.row + step.count - 1)));
        }
    }
}

}  // namespace velto
