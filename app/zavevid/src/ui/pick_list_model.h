#pragma once
// The people picker's list as an item model: one entry per shown row (no widget per row), and
// under a row whose options line is there, an entry for that line. Screen readers read each
// row's name, its second line and its tick; a partly ticked circle reads as partly checked.
#include "zavevid/src/ui/people_picker.h"

#include <QAbstractListModel>

namespace velto {

class PickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        int row = 0;                 // index into the picker's rows
        bool options = false;        // the row's options line
        bool dividerAbove = false;   // the first row of a new group
    };

    explicit PickListModel(PeoplePicker& picker, QObject* parent = nullptr);

    const Entry& entryAt(int index) const { return entries_[size_t(index)]; }
    const PickRow& rowAt(int index) const { return picker_.rows()[entryAt(index).row]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasOptionLines() const;

    // Reads the picker again: a new search gives a new list, a tick changes the rows in place.
    void refresh();

private:
    std::vector<Entry> build() const;

    PeoplePicker& picker_;
    std::vector<Entry> entries_;
};

}  // namespace velto
