#pragma once
// An item model over a service's immutable snapshot of a list (a vector of records or of shared
// pointers). Each new snapshot is compared with the shown one (snapshot_diff.h) and announced as
// the rows it removes, moves, inserts and changes, so a view over it keeps its scroll position,
// focus and selection, and an arriving chat line is one inserted row.
//
//     SnapshotModel<std::shared_ptr<const Friend>> friends({
//         .key = [](const auto& f) { return f->id; },
//         .text = [](const auto& f) { return f->name; },
//     });
//     bindTo(this, &service, &FriendsService::changed, [&] { friends.setSnapshot(service.friends()); });
//
// A row's main text is its DisplayRole and what screen readers read; a delegate reaches the
// whole item through at(row).
#include "toolkit_core/src/snapshot_diff.h"

#include <QAbstractListModel>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

namespace velto {

// A list model whose rows follow the steps of a snapshot diff (snapshot_diff.h): each step is
// told to the views as the rows it removes, moves or inserts. Changed rows are left to the
// model, which announces them once its rows hold the new items.
template <typename Item>
class SnapshotRows : public QAbstractListModel {
protected:
    using QAbstractListModel::QAbstractListModel;

    void applyStep(const SnapshotStep& step, const std::vector<Item>& next) {
        const auto first = rows_.begin() + step.row;
        switch (step.kind) {
        case SnapshotStep::Kind::Remove:
            beginRemoveRows({}, int(step.row), int(step.row + step.count - 1));
            rows_.erase(first, first + step.count);
            endRemoveRows();
            break;
        case SnapshotStep::Kind::Move:
            beginMoveRows({}, int(step.row), int(step.row), {}, int(step.to));
            if (step.to > step.row) {
                std::rotate(first, first + 1, rows_.begin() + step.to);
            } else {
                std::rotate(rows_.begin() + step.to, first, first + 1);
            }
            endMoveRows();
            break;
        case SnapshotStep::Kind::Insert:
            beginInsertRows({}, int(step.row), int(step.row + step.count - 1));
            rows_.insert(first, next.begin() + step.row, next.begin() + step.row + step.count);
            endInsertRows();
            break;
        case SnapshotStep::Kind::Change:
            break;
        }
    }

    std::vector<Item> rows_;
};

template <typename Item, typename Key = QString>
class SnapshotModel : public SnapshotRows<Item> {
    using SnapshotRows<Item>::rows_;
    using SnapshotRows<Item>::applyStep;

public:
    struct Rules {
        std::function<Key(const Item&)> key;     // unique within a snapshot, kept while the item lives
        std::function<QString(const Item&)> text;  // the row's main text
        // Whether a row shows the same as before; when empty ==, which for a shared pointer
        // compares identity.
        std::function<bool(const Item&, const Item&)> same{};
        // Further roles for the delegate (Qt::DecorationRole, roles of its own); may be empty.
        std::function<QVariant(const Item&, int role)> data{};
    };

    explicit SnapshotModel(Rules rules, QObject* parent = nullptr)
        : SnapshotRows<Item>(parent), rules_(std::move(rules)) {
        if (!rules_.same) rules_.same = [](const Item& a, const Item& b) { return a == b; };
    }

    void setSnapshot(std::vector<Item> next) {
        // The first rows of an empty model are one insertion of them all, moved in: no keys to
        // compare, nothing to copy.
        if (rows_.empty() && !next.empty()) {
            this->beginInsertRows({}, 0, int(next.size() - 1));
            rows_ = std::move(next);
            this->endInsertRows();
            return;
        }
        const SnapshotDiff diff = diffSnapshots(rows_, next, rules_.key, rules_.same);
        if (diff.reset) {
            this->beginResetModel();
            rows_ = std::move(next);
            this->endResetModel();
            return;
        }
        for (const SnapshotStep& step : diff.steps) applyStep(step, next);
        // Every row now holds the key it shows; the new snapshot also brings the changed items.
        rows_ = std::move(next);
        for (const SnapshotStep& step : diff.steps) {
            if (step.kind == SnapshotStep::Kind::Change) {
                emit this->dataChanged(this->index(int(step.row)), this->index(int(step.row + step.count - 1)));
            }
        }
    }

    const std::vector<Item>& snapshot() const { return rows_; }
    const Item& at(int row) const { return rows_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Item& item = at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return rules_.text(item);
        return rules_.data ? rules_.data(item, role) : QVariant();
    }

private:
    Rules rules_;
};

}  // namespace velto
