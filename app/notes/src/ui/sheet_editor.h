#pragma once
// One spreadsheet block inside the note editor: the selected cell's name and edit bar above
// the grid, and the buttons that add rows and columns. It keeps no note data: every edit is a
// new Sheet handed to onChanged, and the host, having stored it, gives it back with setSheet.
#include "notes/src/models/sheet.h"

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace velto {

class SheetGrid;

class SheetEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 999;
    static constexpr int maxColumns = 26;

    SheetEditor(Sheet sheet, std::function<void(const Sheet&)> onChanged, bool readOnly = false,
                std::function<void()> onRemove = {}, QWidget* parent = nullptr);

    // The host's grid after a change. While the member types in the bar it stays as it is;
    // otherwise it follows the selected cell's new text.
    void setSheet(const Sheet& sheet);
    const Sheet& sheet() const { return sheet_; }

    int selectedRow() const { return row_; }
    int selectedColumn() const { return column_; }
    QLineEdit* bar() const { return bar_; }
    SheetGrid* grid() const { return grid_; }

    // Selects a cell, puts its stored text into the bar and gives the bar the focus.
    void choose(int row, int column);
    QCoro::Task<> rowMenu(int row);
    QCoro::Task<> columnMenu(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitScroller();
    void select(int row, int column, bool focusBar);
    void typed(const QString& text);
    void down();
    void refreshButtons();

    Sheet sheet_;
    std::function<void(const Sheet&)> onChanged_;
    bool readOnly_;
    std::function<void()> onRemove_;
    int row_ = 0;
    int column_ = 0;
    QLabel* name_ = nullptr;
    QLineEdit* bar_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    SheetGrid* grid_ = nullptr;
    QPushButton* addRow_ = nullptr;
    QPushButton* addColumn_ = nullptr;
};

}  // namespace velto
