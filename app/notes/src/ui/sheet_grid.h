#pragma once
// The grid of the sheet editor: the column letters, the row numbers and the cells, painted by
// one widget rather than a widget per cell (a full sheet has almost 26,000 cells). Each paint
// draws only the cells in view, from one fresh SheetValues. The sheet editor sets the grid and
// the selection and answers the signals.
#include "notes/src/models/cell_value.h"
#include "notes/src/models/sheet.h"

#include <QWidget>
#include <memory>

namespace velto {

class SheetValues;

// How one cell is drawn: its shown text, its alignment and its ink.
struct SheetCellLook {
    enum class Ink { plain, error, formula };
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    Ink ink = Ink::plain;
    bool bold = false;  // a formula, drawn at weight 600

    // Numbers right and everything else left; errors red, formulas in the primary colour at
    // weight 600 (an erring formula keeps the weight and turns red).
    static SheetCellLook of(const QString& raw, const CellValue& value);
    bool operator==(const SheetCellLook&) const = default;
};

class SheetGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int headWidth = 40;
    static constexpr int headHeight = 32;
    static constexpr int cellWidth = 96;
    static constexpr int cellHeight = 40;

    explicit SheetGrid(QWidget* parent = nullptr);

    void setSheet(const Sheet& sheet);
    const Sheet& sheet() const { return sheet_; }
    void setSelected(int row, int column);
    int selectedRow() const { return row_; }
    int selectedColumn() const { return column_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Where a cell and the heads lie in the grid's own coordinates.
    static QRect cellRect(int row, int column);
    static QRect columnHeadRect(int column);
    static QRect rowHeadRect(int row);

    QSize sizeHint() const override;

    // A cell's shown value, for screen readers: from one evaluation kept until the next grid.
    QString shownText(int row, int column) const;
    // What a tap does: a cell is chosen, a head opens its menu (row -1 for a column head,
    // column -1 for a row head).
    void press(int row, int column);

signals:
    // A cell tapped, or moved to with the arrow keys (then `focusBar` is false).
    void chosen(int row, int column, bool focusBar);
    void rowHeadTapped(int row);
    void columnHeadTapped(int column);
    // A key that types text, for the edit bar.
    void typing(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void announceSelected();
    void paintHeads(QPainter& painter, const QRect& view);
    void paintCells(QPainter& painter, const QRect& view);

    Sheet sheet_;
    mutable std::shared_ptr<SheetValues> values_;
    int row_ = 0;
    int column_ = 0;
    bool readOnly_ = false;
};

}  // namespace velto
