/*
 * Edits one sheet through a formula bar and a grid, with buttons and head menus to add or remove
 * rows and columns. Edits don't change sheet_ in place: each hands a changed copy to onChanged_,
 * and sheet_ takes a new value when the owner passes one to setSheet(). The selected cell, row_
 * and column_, joins the parts: select() moves it, and the bar's text is compared with that cell
 * to tell the member's edits from the editor's own settings.
 */
#include "notes/src/ui/sheet_editor.h"

#include "notes/src/ui/sheet_grid.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velto {

namespace {

enum MenuChoice { addAtEnd = 0, removeOne = 1, removeSheet = 2 };

QPushButton* textButton(const QString& label, const QString& icon, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(label);
    if (!icon.isEmpty()) button->setIcon(VeltoIcons::pixmap(icon, 18, theme.scheme.primary));
    const QMargins padding = theme.metrics.padding.textButton;
    QColor disabled = theme.scheme.onSurface;
    // Disabled text is the normal colour at 38 per cent. It has to be written as HexArgb to keep
    // the alpha: black becomes #61000000.
    disabled.setAlphaF(0.38);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %2px %3px; font-weight: 600; }"
                                         "QPushButton:disabled { color: %4; }")
                              .arg(theme.scheme.primary.name(QColor::HexArgb))
                              .arg(padding.top())
                              .arg(padding.left())
                              .arg(disabled.name(QColor::HexArgb)));
    return button;
}

// "Row" and "Column" at the start and the remove button at the far end, which goes under
// them when the line is too narrow for all three.
class ButtonRow : public QWidget {
public:
    ButtonRow(QWidget* start, QWidget* end, QWidget* parent) : QWidget(parent), end_(end) {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(0);
        grid_->addWidget(start, 0, 0, Qt::AlignLeft);
        if (end_) grid_->addWidget(end_, 0, 1, Qt::AlignRight);
        start_ = start;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!end_) return;
        // Goes by the widths the two ask for: hints of 170 and 180 share a line at 360 and split
        // at 320.
        const bool fits = start_->sizeHint().width() + end_->sizeHint().width() <= width();
        // An item at row 0, column 1 means the button now stands on the first line. Nothing moves
        // unless that has to change, so ordinary resizes leave the layout alone.
        if (fits == (grid_->itemAtPosition(0, 1) != nullptr)) return;
        grid_->removeWidget(end_);
        if (fits) grid_->addWidget(end_, 0, 1, Qt::AlignRight);
        else grid_->addWidget(end_, 1, 0, Qt::AlignLeft);
    }

private:
    QGridLayout* grid_;
    QWidget* start_;
    QWidget* end_;
};

}  // namespace

// The bar is filled before its signal is connected, so building the editor reports no change.
// readOnly leaves out the head menus and the buttons; an empty onRemove leaves out just the ways
// to remove the whole sheet.
SheetEditor::SheetEditor(Sheet sheet, std::function<void(const Sheet&)> onChanged, bool readOnly,
                         std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)), onChanged_(std::move(onChanged)), readOnly_(readOnly),
      onRemove_(std::move(onRemove)) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& scheme = theme.scheme;
    QVBoxLayout* column = flushColumn(this);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    name_ = new QLabel(Sheet::cellName(0, 0), this);
    name_->setFixedWidth(56);
    VeltoText::title(this).applyTo(name_);
    bar_ = new QLineEdit(sheet_.raw(0, 0), this);
    bar_->setPlaceholderText(QStringLiteral("A number, words, or =A1+B1, =SUM(A1:A10)"));
    bar_->setReadOnly(readOnly_);
    bar_->setFont(VeltoText::body(this).fontFor(this));
    // A dense outlined field: the border thickens on focus, the padding gives way to keep the text still.
    const int across = theme.metrics.spacing.m;
    const int down = theme.metrics.spacing.xs + theme.metrics.spacing.xxs;
    // arg() fills the lowest placeholder first, so the order of the calls counts. Border and
    // padding add up the same either way: with down at 6 it is 1 + 6 without focus and 2 + 5 with
    // it.
    bar_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %3px; padding: %4px %5px;"
                                       " background: transparent; color: %2; }"
                                       "QLineEdit:focus { border: 2px solid %6; padding: %7px %8px; }")
                            .arg(scheme.outline.name(), scheme.onSurface.name())
                            .arg(theme.metrics.radius.medium)
                            .arg(down)
                            .arg(across)
                            .arg(scheme.primary.name())
                            .arg(down - 1)
                            .arg(across - 1));
    // The name box labels the bar, so a screen reader reads "B3" for it.
    name_->setBuddy(bar_);
    top->addWidget(name_);
    top->addWidget(bar_, 1);
    column->addLayout(top);
    column->addSpacing(theme.metrics.spacing.s);

    grid_ = new SheetGrid;
    grid_->setReadOnly(readOnly_);
    grid_->setSheet(sheet_);
    scroller_ = new QScrollArea(this);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setFrameShape(QFrame::NoFrame);
    // fitScroller() makes the area as tall as the grid, so it scrolls only sideways.
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setWidget(grid_);
    scroller_->setWidgetResizable(false);
    scroller_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroller_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(scroller_);

    // Any change of the bar's text that the grid does not already hold is the member's: keys,
    // and also the text a screen reader writes into the field, which Qt sets without saying
    // it was edited. The editor's own settings of the bar always match the grid.
    connect(bar_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != sheet_.raw(row_, column_)) typed(text);
    });
    connect(bar_, &QLineEdit::returnPressed, this, &SheetEditor::down);
    connect(grid_, &SheetGrid::chosen, this, &SheetEditor::select);
    connect(grid_, &SheetGrid::typing, this, [this](QKeyEvent* event) {
        // A key pressed on the grid starts the cell anew: the bar takes focus, its text is
        // selected and the key is sent on, so 7 pressed on a cell holding 12 leaves 7. selectAll()
        // comes after choose(), which puts the cursor at the end and so clears any selection.
        choose(row_, column_);
        bar_->selectAll();
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(bar_, &copy);
    });
    if (!readOnly_) {
        connect(grid_, &SheetGrid::rowHeadTapped, this,
                [this](int row) { startTask(QStringLiteral("sheet: row menu"), rowMenu(row)); });
        connect(grid_, &SheetGrid::columnHeadTapped, this,
                [this](int column) { startTask(QStringLiteral("sheet: column menu"), columnMenu(column)); });

        column->addSpacing(theme.metrics.spacing.xs);
        auto* adders = new QWidget(this);
        QHBoxLayout* pair = flushRow(adders, theme.metrics.spacing.s);
        addRow_ = textButton(QStringLiteral("Row"), QStringLiteral("add"), adders);
        addColumn_ = textButton(QStringLiteral("Column"), QStringLiteral("add"), adders);
        connect(addRow_, &QPushButton::clicked, this, [this] { onChanged_(sheet_.withRow()); });
        connect(addColumn_, &QPushButton::clicked, this, [this] { onChanged_(sheet_.withColumn()); });
        pair->addWidget(addRow_);
        pair->addWidget(addColumn_);
        QPushButton* remove = nullptr;
        if (onRemove_) {
            remove = textButton(QStringLiteral("Remove spreadsheet"), QString(), this);
            connect(remove, &QPushButton::clicked, this, [this] { onRemove_(); });
        }
        column->addWidget(new ButtonRow(adders, remove, this));
    }
    refreshButtons();
    setTabOrder(bar_, grid_);
}

// sheet_ is replaced before the bar is set, since the textChanged handler compares the text with
// sheet_ and would otherwise take the update for typing.
void SheetEditor::setSheet(const Sheet& sheet) {
    sheet_ = sheet;
    grid_->setSheet(sheet_);
    refreshButtons();
    // While the bar has focus its text is left alone, so the cursor stays put when a typed change
    // comes back from the owner.
    if (bar_->hasFocus()) return;
    const QString text = sheet_.raw(row_, column_);
    if (bar_->text() != text) bar_->setText(text);
}

void SheetEditor::choose(int row, int column) { select(row, column, true); }

// Makes a cell the current one. row_ and column_ have to be set before the bar's text: the
// textChanged handler looks up the cell through them, and with the old ones it would write the new
// cell's text into the old cell.
void SheetEditor::select(int row, int column, bool focusBar) {
    row_ = row;
    column_ = column;
    grid_->setSelected(row, column);
    name_->setText(Sheet::cellName(row, column));
    bar_->setText(sheet_.raw(row, column));
    bar_->setCursorPosition(int(bar_->text().size()));
    // Asks for the cell's centre with half a cell and 4 pixels to each side, so the whole cell
    // comes into view. The vertical values are 0 because the area shows the grid at full height.
    scroller_->ensureVisible(SheetGrid::cellRect(row, column).center().x(), 0, SheetGrid::cellWidth / 2 + 4, 0);
    if (focusBar) bar_->setFocus(Qt::OtherFocusReason);
}

void SheetEditor::typed(const QString& text) {
    if (readOnly_) return;
    onChanged_(sheet_.withCell(row_, column_, text));
}

// On the last row a row is added first: with 3 rows and row_ at 2, rows becomes 4 and row 3 is
// chosen. On the last of maxRows nothing is added and the selection stays.
void SheetEditor::down() {
    if (readOnly_) return;
    int rows = sheet_.rowCount();
    if (row_ == rows - 1 && rows < maxRows) {
        onChanged_(sheet_.withRow());
        // Counted here and not read again from sheet_, which has changed only if the owner already
        // called setSheet().
        ++rows;
    }
    if (row_ + 1 < rows) choose(row_ + 1, column_);
}

void SheetEditor::refreshButtons() {
    if (addRow_) addRow_->setEnabled(sheet_.rowCount() < maxRows);
    if (addColumn_) addColumn_->setEnabled(sheet_.width() < maxColumns);
    fitScroller();
}

void SheetEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScroller();
}

// As tall as the grid, and the sideways scroll bar when the grid is wider than the editor.
void SheetEditor::fitScroller() {
    // A grid 400 wide and 120 high in an editor 300 wide gets 120 plus the scroll bar's height, so
    // the bar doesn't cover the last row; in an editor 500 wide it gets 120.
    scroller_->setFixedHeight(grid_->sizeHint().height() +
                              (grid_->sizeHint().width() > width()
                                   ? scroller_->horizontalScrollBar()->sizeHint().height()
                                   : 0));
}

QCoro::Task<> SheetEditor::rowMenu(int row) {
    if (readOnly_) co_return;
    // The items' limits and the edit both go by this copy, so what is offered and what is done
    // refer to the same sheet.
    const Sheet before = sheet_;
    const QString number = QString::number(row + 1);
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Row ") + number;
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("add"), .colour = FixedRoles::actions.add,
                                       .title = QStringLiteral("Add a row"), .subtitle = QStringLiteral("At the end"),
                                       .value = int(addAtEnd), .enabled = before.rowCount() < maxRows});
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("delete_outline"), .colour = FixedRoles::actions.remove,
                                       .title = QStringLiteral("Remove row ") + number, .value = int(removeOne),
                                       .destructive = true, .enabled = before.rowCount() > 1});
    if (onRemove_)
        menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("delete_forever"), .colour = FixedRoles::actions.remove,
                                           .title = QStringLiteral("Remove the whole spreadsheet"),
                                           .value = int(removeSheet), .destructive = true});
    auto choosing = guarded(this, showVeltoMenuSheet<int>(this, std::move(menu)));
    const std::optional<int> choice = co_await choosing;
    if (!choice) co_return;
    switch (*choice) {
    case addAtEnd:
        if (before.rowCount() < maxRows) onChanged_(before.withRow());
        break;
    case removeOne:
        if (before.rowCount() <= 1) break;
        onChanged_(before.withoutRow(row));
        // Rows below the removed one move up, so the selected index stays valid unless it was the
        // last: with 5 rows and row_ at 4, rows 0 to 3 remain and the selection goes to row 0.
        if (row_ == before.rowCount() - 1) choose(0, column_);
        break;
    case removeSheet:
        if (onRemove_) onRemove_();
        break;
    default: break;
    }
}

// Takes the same course as rowMenu() for a column, without the item that removes the whole
// spreadsheet.
QCoro::Task<> SheetEditor::columnMenu(int column) {
    if (readOnly_) co_return;
    const Sheet before = sheet_;
    const QString letter = Sheet::columnName(column);
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Column ") + letter;
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("add"), .colour = FixedRoles::actions.add,
                                       .title = QStringLiteral("Add a column"), .subtitle = QStringLiteral("At the end"),
                                       .value = int(addAtEnd), .enabled = before.width() < maxColumns});
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("delete_outline"), .colour = FixedRoles::actions.remove,
                                       .title = QStringLiteral("Remove column ") + letter, .value = int(removeOne),
                                       .destructive = true, .enabled = before.width() > 1});
    auto choosing = guarded(this, showVeltoMenuSheet<int>(this, std::move(menu)));
    const std::optional<int> choice = co_await choosing;
    if (!choice) co_return;
    if (*choice == addAtEnd && before.width() < maxColumns) {
        onChanged_(before.withColumn());
    } else if (*choice == removeOne && before.width() > 1) {
        onChanged_(before.withoutColumn(column));
        // With 3 columns and column_ at 2, removing any of them leaves 0 and 1, so the selection
        // goes back to the first column in the same row.
        if (column_ == before.width() - 1) choose(row_, 0);
    }
}

}  // namespace velto
