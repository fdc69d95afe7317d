#pragma once
// The item model under the line list: the rows newest first, announced to the view as the
// rows removed, moved, inserted and changed. Changes of the chat touch the newest rows, so a
// change can name just the front of the list that it replaces, and only that front is compared;
// older rows that come in later are added at the back.
#include "chat_ui/src/lines/line_arrangement.h"

#include "toolkit/src/snapshot_model.h"

#include <QAbstractListModel>
#include <vector>

namespace velto {

// One row as the model holds it: the entry, and what else its drawing depends on.
struct LineRowItem {
    RowEntry entry;
    int albumSize = 0;

    bool operator==(const LineRowItem& other) const;
};

// The line model the rows belong to: what a screen reader reads for a row, and the older rows
// not arranged yet, which views ask for through canFetchMore and fetchMore.
class LineRowsSource {
public:
    virtual QString rowText(const LineRowItem& item) const = 0;
    virtual bool hasOlder() const = 0;
    virtual void arrangeOlder() = 0;

protected:
    ~LineRowsSource() = default;
};

class LineRowsModel : public SnapshotRows<LineRowItem> {
public:
    explicit LineRowsModel(LineRowsSource& source, QObject* parent = nullptr);

    const std::vector<LineRowItem>& items() const { return rows_; }
    const LineRowItem& at(int row) const { return rows_[size_t(row)]; }

    // Replaces every row: compared row by row, or, from no rows, told as a reset.
    void setRows(std::vector<LineRowItem> rows);
    // Replaces every row without comparing them, told as a reset.
    void resetRows(std::vector<LineRowItem> rows);
    // Replaces the first `count` rows with `front`, comparing only those.
    void setFront(qsizetype count, std::vector<LineRowItem> front);
    // Adds older rows at the back.
    void append(std::vector<LineRowItem> rows);
    // Adds rows before the row at `row`: the rows of lines between two arranged stretches.
    void insertAt(int row, std::vector<LineRowItem> rows);
    // Removes the rows from `row` to the oldest.
    void dropFrom(int row);
    // Replaces the rows from `row` to the oldest with `back`, comparing only those.
    void setBack(int row, std::vector<LineRowItem> back);

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LineRowsSource& source_;
};

}  // namespace velto
