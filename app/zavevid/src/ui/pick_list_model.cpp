/*
 * Turns the picker's shown rows into a flat list of entries and answers the view from that list.
 * build() reads the picker, and refresh() compares the result with the held entries to choose
 * between a data change and a full reset. Entries hold indexes into the picker's rows, while
 * names, ticks and single mode are read from the picker at each call, so refresh() has to follow a
 * change of the shown rows.
 */
#include "zavevid/src/ui/pick_list_model.h"

#include "account/src/services/blocked_members.h"
#include "zavevid/src/ui/listed_pictures.h"

namespace velto {

PickListModel::PickListModel(PeoplePicker& picker, QObject* parent)
    : QAbstractListModel(parent), picker_(picker), entries_(build()) {}

std::vector<PickListModel::Entry> PickListModel::build() const {
    std::vector<Entry> entries;
    const std::vector<int> shown = picker_.shown();
    entries.reserve(shown.size());
    bool divider = false;
    for (int index : shown) {
        // A separator makes no entry of its own but marks the row after it. Shown 4, separator, 7,
        // where 7 has options, gives row 4, row 7 with a divider above, then row 7's options line.
        // A separator with no row after it leaves no trace.
        if (index == PeoplePicker::kSeparator) {
            divider = true;
            continue;
        }
        entries.push_back(Entry{index, false, divider});
        divider = false;
        if (picker_.rows()[index].options) entries.push_back(Entry{index, true, false});
    }
    return entries;
}

void PickListModel::refresh() {
    std::vector<Entry> next = build();
    const bool same = next.size() == entries_.size() &&
                      std::equal(next.begin(), next.end(), entries_.begin(), [](const Entry& a, const Entry& b) {
                          return a.row == b.row && a.options == b.options && a.dividerAbove == b.dividerAbove;
                      });
    // Unchanged entries mean that at most what the rows show has changed, so the view keeps its
    // place and current index, which a reset would lose. An empty list has no first or last index
    // to announce.
    if (same) {
        if (!entries_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    entries_ = std::move(next);
    endResetModel();
}

int PickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

bool PickListModel::hasOptionLines() const {
    // Looks through all of the picker's rows, not just the shown ones, so a search that hides a
    // row with options does not change the answer.
    return std::any_of(picker_.rows().cbegin(), picker_.rows().cend(), [](const PickRow& row) { return bool(row.options); });
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = entryAt(index.row());
    const PickRow& row = rowAt(index.row());
    if (entry.options) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.options->summary ? row.options->summary() : row.options->label;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::AccessibleTextRole: {
        // The blocked pill after a person's name, and what their picture shows, are read with it.
        QStringList said{row.name};
        if (row.isPerson()) {
            const QString blocked = ListedPictures::blockedWords(BlockedMembers::instance(), row.userId);
            if (!blocked.isEmpty()) said << blocked;
        }
        if (row.userId > 0 && !row.icon && !row.isCircle() && !row.thread)
            if (const QString status = ListedPictures::instance().statusWords(row.userId); !status.isEmpty()) said << status;
        return said.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
        return row.line().value_or(QString());
    case Qt::CheckStateRole: {
        if (picker_.single()) return {};
        const std::optional<bool> ticked = picker_.ticked(row);
        // No value from the picker means that some of a circle's members are ticked and others are
        // not.
        if (!ticked) return Qt::PartiallyChecked;
        return *ticked ? Qt::Checked : Qt::Unchecked;
    }
    default:
        return {};
    }
}

Qt::ItemFlags PickListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // An options line can be used but neither selected nor ticked, since the tick belongs to the
    // row above it.
    if (entryAt(index.row()).options) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!picker_.single()) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

}  // namespace velto
