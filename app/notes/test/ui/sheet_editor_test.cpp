// The sheet editor as its host uses it: every edit comes back through the change callback
// and is handed back in, as the note editor does. Cells are read as drawn (their look) and
// tapped as a member taps them.
#include "notes/src/ui/sheet_editor.h"

#include "notes/src/models/sheet_values.h"
#include "notes/src/ui/sheet_grid.h"
#include "notes_screen.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

void PrintTo(const SheetCellLook& look, std::ostream* out) {
    *out << '"' << look.text.toStdString() << "\" align " << int(look.alignment) << " ink " << int(look.ink)
         << (look.bold ? " bold" : "");
}

namespace {

using testing_support::NotesScreen;

Sheet sheetOf(QList<QStringList> rows) { return Sheet(std::move(rows)); }

struct SheetEditorScreen : NotesScreen {
    SheetEditor* editor = nullptr;
    QList<Sheet> changes;
    bool removed = false;

    SheetEditor* make(const Sheet& sheet, bool readOnly = false, bool removable = true) {
        QApplication::setActiveWindow(&window);
        auto* layout = new QVBoxLayout(home);
        editor = new SheetEditor(
            sheet,
            [this](const Sheet& next) {
                changes.append(next);
                editor->setSheet(next);
            },
            readOnly, removable ? std::function<void()>([this] { removed = true; }) : std::function<void()>(), home);
        layout->addWidget(editor);
        layout->addStretch();
        settle([&] { return editor->isVisible(); });
        return editor;
    }
    SheetCellLook look(int row, int column) const {
        const Sheet& sheet = editor->sheet();
        return SheetCellLook::of(sheet.raw(row, column), sheet.values().at(row, column));
    }
    void tap(int row, int column) {
        QTest::mouseClick(editor->grid(), Qt::LeftButton, {}, SheetGrid::cellRect(row, column).center());
    }
    void tapHead(const QRect& head) { QTest::mouseClick(editor->grid(), Qt::LeftButton, {}, head.center()); }
    QPushButton* button(const QString& label) const {
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == label) return button;
        return nullptr;
    }
    VeltoMenuTile* row(const QString& title) const {
        for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == title) return tile;
        return nullptr;
    }
    bool menuOpen() { return settle([&] { return shown<VeltoMenuSheet>() != nullptr; }); }
    void dismiss() {
        probe.press(Qt::Key_Escape);
        settle([&] { return shown<VeltoMenuSheet>() == nullptr; });
    }
    void choose(const QString& title) {
        VeltoMenuTile* tile = row(title);
        ASSERT_TRUE(tile) << title.toStdString();
        tile->choose();
        settle([&] { return shown<VeltoMenuSheet>() == nullptr; });
    }
    QString nameBox() const {
        for (QLabel* label : editor->findChildren<QLabel*>())
            if (label->buddy() == editor->bar()) return label->text();
        return {};
    }
};

TEST_F(SheetEditorScreen, ANewBlockShowsItsHeadsWithA1SelectedAndAnEmptyBar) {
    make(Sheet::blank());
    EXPECT_EQ(editor->grid()->size(), QSize(40 + 4 * 96, 32 + 5 * 40));
    EXPECT_EQ(editor->selectedRow(), 0);
    EXPECT_EQ(editor->selectedColumn(), 0);
    EXPECT_EQ(nameBox(), "A1");
    EXPECT_EQ(editor->bar()->text(), "");
    EXPECT_EQ(editor->bar()->placeholderText(), "A number, words, or =A1+B1, =SUM(A1:A10)");
    EXPECT_TRUE(button("Row")->isEnabled());
    EXPECT_TRUE(button("Column")->isEnabled());
    EXPECT_TRUE(button("Remove spreadsheet"));
}

TEST_F(SheetEditorScreen, EveryKeystrokeHandsOnANewGridAndTheCellShowsItsValueAsTyped) {
    make(sheetOf({{"2", "40", "", ""}, {"", "", "", ""}}));
    tap(0, 2);
    EXPECT_EQ(nameBox(), "C1");
    EXPECT_TRUE(editor->bar()->hasFocus());
    QTest::keyClicks(editor->bar(), "=A1+B1");
    ASSERT_EQ(changes.size(), 6);
    EXPECT_EQ(changes.first().raw(0, 2), "=");
    EXPECT_EQ(changes.last().raw(0, 2), "=A1+B1");
    EXPECT_EQ(look(0, 2), (SheetCellLook{"42", Qt::AlignRight, SheetCellLook::Ink::formula, true}));
    // Still typing: a formula that does not parse shows its error in red.
    QTest::keyClicks(editor->bar(), "+");
    EXPECT_EQ(look(0, 2), (SheetCellLook{"#ERROR!", Qt::AlignLeft, SheetCellLook::Ink::error, true}));
    EXPECT_TRUE(editor->bar()->hasFocus());
    EXPECT_EQ(editor->bar()->text(), "=A1+B1+");
}

TEST_F(SheetEditorScreen, CellsLookByTheirValues) {
    struct Case {
        QString raw;
        SheetCellLook look;
    };
    const Case cases[] = {
        {"12.50", {"12.50", Qt::AlignRight, SheetCellLook::Ink::plain, false}},
        {"Rent", {"Rent", Qt::AlignLeft, SheetCellLook::Ink::plain, false}},
        {"", {"", Qt::AlignLeft, SheetCellLook::Ink::plain, false}},
        {"  =1/0", {"#DIV/0!", Qt::AlignLeft, SheetCellLook::Ink::error, true}},
        {"=A1", {"#REF!", Qt::AlignLeft, SheetCellLook::Ink::error, true}},
        {"=2*3", {"6", Qt::AlignRight, SheetCellLook::Ink::formula, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        const Sheet sheet({{c.raw}});
        EXPECT_EQ(SheetCellLook::of(c.raw, sheet.values().at(0, 0)), c.look);
    }
}

TEST_F(SheetEditorScreen, EnterMovesDownAndInTheLastRowAddsOne) {
    make(sheetOf({{"1", "a"}, {"2", "b"}}));
    tap(0, 1);
    QTest::keyClick(editor->bar(), Qt::Key_Return);
    EXPECT_EQ(editor->selectedRow(), 1);
    EXPECT_EQ(editor->bar()->text(), "b");
    EXPECT_TRUE(changes.isEmpty());

    QTest::keyClick(editor->bar(), Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().rowCount(), 3);
    EXPECT_EQ(editor->selectedRow(), 2);
    EXPECT_EQ(editor->selectedColumn(), 1);
    EXPECT_EQ(nameBox(), "B3");
    EXPECT_EQ(editor->bar()->text(), "");
}

Sheet grid(int rows, int columns) { return Sheet(QList<QStringList>(rows, QStringList(columns, QString()))); }

TEST_F(SheetEditorScreen, TheLimitsDisableTheButtonsAndTheMenuRows) {
    struct Case {
        int rows;
        int columns;
        bool addRow, removeRow, addColumn, removeColumn;
    };
    for (const Case& c : {Case{5, 4, true, true, true, true}, Case{1, 1, true, false, true, false},
                          Case{999, 26, false, true, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns);
        delete editor;
        delete home->layout();
        changes.clear();
        make(grid(c.rows, c.columns));
        EXPECT_EQ(button("Row")->isEnabled(), c.addRow);
        EXPECT_EQ(button("Column")->isEnabled(), c.addColumn);
        tapHead(SheetGrid::rowHeadRect(0));
        ASSERT_TRUE(menuOpen());
        EXPECT_TRUE(probe.shows("Row 1"));
        EXPECT_EQ(row("Add a row")->item().enabled, c.addRow);
        EXPECT_EQ(row("Remove row 1")->item().enabled, c.removeRow);
        EXPECT_TRUE(row("Remove the whole spreadsheet")->item().enabled);
        dismiss();
        tapHead(SheetGrid::columnHeadRect(0));
        ASSERT_TRUE(menuOpen());
        EXPECT_TRUE(probe.shows("Column A"));
        EXPECT_EQ(row("Add a column")->item().enabled, c.addColumn);
        EXPECT_EQ(row("Remove column A")->item().enabled, c.removeColumn);
        dismiss();
        EXPECT_TRUE(changes.isEmpty());
    }
    // Enter on the last of 999 rows stays where it is.
    tap(998, 0);
    QTest::keyClick(editor->bar(), Qt::Key_Return);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(editor->selectedRow(), 998);
}

TEST_F(SheetEditorScreen, RemovingTheSelectedLastRowOrColumnMovesTheSelection) {
    make(sheetOf({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}}));
    tap(2, 1);
    tapHead(SheetGrid::rowHeadRect(2));
    ASSERT_TRUE(menuOpen());
    choose("Remove row 3");
    EXPECT_EQ(changes.last(), sheetOf({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}}));
    EXPECT_EQ(std::pair(editor->selectedRow(), editor->selectedColumn()), std::pair(0, 1));
    EXPECT_EQ(editor->bar()->text(), "b1");

    tap(1, 2);
    tapHead(SheetGrid::columnHeadRect(2));
    ASSERT_TRUE(menuOpen());
    choose("Remove column C");
    EXPECT_EQ(changes.last(), sheetOf({{"a1", "b1"}, {"a2", "b2"}}));
    EXPECT_EQ(std::pair(editor->selectedRow(), editor->selectedColumn()), std::pair(1, 0));

    // Another row removed keeps the selection's numbers.
    tap(0, 1);
    tapHead(SheetGrid::rowHeadRect(1));
    ASSERT_TRUE(menuOpen());
    choose("Remove row 2");
    EXPECT_EQ(changes.last(), sheetOf({{"a1", "b1"}}));
    EXPECT_EQ(std::pair(editor->selectedRow(), editor->selectedColumn()), std::pair(0, 1));
    EXPECT_EQ(editor->bar()->text(), "b1");

    tapHead(SheetGrid::rowHeadRect(0));
    ASSERT_TRUE(menuOpen());
    choose("Remove the whole spreadsheet");
    EXPECT_TRUE(removed);
}

TEST_F(SheetEditorScreen, AGridFromElsewhereReachesTheBarOnlyWhileTheMemberIsNotTyping) {
    make(sheetOf({{"1", "2"}}));
    tap(0, 1);
    ASSERT_TRUE(editor->bar()->hasFocus());
    editor->setSheet(sheetOf({{"1", "from sync"}}));
    EXPECT_EQ(editor->bar()->text(), "2");
    EXPECT_EQ(look(0, 1).text, "from sync");

    editor->grid()->setFocus();
    ASSERT_FALSE(editor->bar()->hasFocus());
    editor->setSheet(sheetOf({{"1", "again"}}));
    EXPECT_EQ(editor->bar()->text(), "again");
    // The selection outside a shrunken grid shows an empty bar.
    editor->setSheet(sheetOf({{"1"}}));
    EXPECT_EQ(editor->bar()->text(), "");
    EXPECT_TRUE(changes.isEmpty());
    // Typing there grows the grid to reach the cell.
    editor->bar()->setFocus();
    QTest::keyClicks(editor->bar(), "x");
    EXPECT_EQ(changes.last(), sheetOf({{"1", "x"}}));
}

TEST_F(SheetEditorScreen, TheGridsKeysMoveTheSelectionTypeIntoTheBarAndOpenTheMenus) {
    make(sheetOf({{"1", "2"}, {"3", "=A1+B1"}}));
    editor->grid()->setFocus();
    QTest::keyClick(editor->grid(), Qt::Key_Right);
    QTest::keyClick(editor->grid(), Qt::Key_Down);
    QTest::keyClick(editor->grid(), Qt::Key_Down);
    EXPECT_EQ(std::pair(editor->selectedRow(), editor->selectedColumn()), std::pair(1, 1));
    EXPECT_EQ(editor->bar()->text(), "=A1+B1");
    EXPECT_TRUE(editor->grid()->hasFocus());

    QTest::keyClick(editor->grid(), Qt::Key_Menu);
    ASSERT_TRUE(menuOpen());
    EXPECT_TRUE(probe.shows("Row 2"));
    dismiss();
    editor->grid()->setFocus();
    QTest::keyClick(editor->grid(), Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(menuOpen());
    EXPECT_TRUE(probe.shows("Column B"));
    dismiss();
    EXPECT_TRUE(changes.isEmpty());

    editor->grid()->setFocus();
    QTest::keyClicks(editor->grid(), "7");
    EXPECT_TRUE(editor->bar()->hasFocus());
    EXPECT_EQ(editor->bar()->text(), "7");
    EXPECT_EQ(changes.last(), sheetOf({{"1", "2"}, {"3", "7"}}));
}

TEST_F(SheetEditorScreen, ReadOnlyShowsTheFormulaButChangesNothing) {
    make(sheetOf({{"1", "=A1*2"}}), true, false);
    EXPECT_FALSE(button("Row"));
    EXPECT_FALSE(button("Column"));
    EXPECT_FALSE(button("Remove spreadsheet"));
    tap(0, 1);
    EXPECT_EQ(nameBox(), "B1");
    EXPECT_EQ(editor->bar()->text(), "=A1*2");
    EXPECT_TRUE(editor->bar()->isReadOnly());
    QTest::keyClicks(editor->bar(), "9");
    QTest::keyClick(editor->bar(), Qt::Key_Return);
    tapHead(SheetGrid::rowHeadRect(0));
    tapHead(SheetGrid::columnHeadRect(1));
    // A head's menu opens while its tap is handled; once the taps have been, none is open.
    time.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(shown<VeltoMenuSheet>(), nullptr);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(look(0, 1).text, "2");
}

TEST_F(SheetEditorScreen, ScreenReadersFindCellsByNameAndValueAndPressThem) {
    make(sheetOf({{"40", "=A1+2"}, {"", "#x"}}));
    QAccessibleInterface* cell = probe.find("B1: 42", QAccessible::Button);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->actionInterface());
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(std::pair(editor->selectedRow(), editor->selectedColumn()), std::pair(0, 1));
    EXPECT_EQ(editor->bar()->text(), "=A1+2");
    EXPECT_TRUE(cell->state().selected);

    QTest::keyClicks(editor->bar(), "0");
    EXPECT_TRUE(probe.find("B1: 60", QAccessible::Button));
    // What a screen reader writes into the bar is typing too.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(editor->bar());
    ASSERT_TRUE(bar && bar->editableTextInterface());
    bar->editableTextInterface()->replaceText(0, int(editor->bar()->text().size()), QStringLiteral("=A1*2"));
    EXPECT_EQ(changes.last().raw(0, 1), "=A1*2");
    EXPECT_TRUE(probe.find("B1: 80", QAccessible::Button));
    EXPECT_TRUE(probe.find("B2: #x", QAccessible::Button));
    EXPECT_TRUE(probe.find("A2: ", QAccessible::Button));
    QAccessibleInterface* head = probe.find("A", QAccessible::ColumnHeader);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->text(QAccessible::Description), "Add or remove columns");
    EXPECT_EQ(probe.find("2", QAccessible::RowHeader)->text(QAccessible::Description), "Add or remove rows");
    head->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(menuOpen());
    EXPECT_TRUE(probe.shows("Column A"));
    dismiss();
}

TEST_F(SheetEditorScreen, AFullGridHandsScreenReadersOnlyTheCellsNearTheView) {
    make(grid(999, 26));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(editor->grid());
    ASSERT_TRUE(table->tableInterface());
    EXPECT_EQ(table->tableInterface()->rowCount(), 999);
    EXPECT_EQ(table->tableInterface()->columnCount(), 26);
    EXPECT_LT(table->childCount(), 1000);
    editor->grid()->setFocus();
    QTest::keyClick(editor->grid(), Qt::Key_Down);
    ASSERT_TRUE(table->focusChild());
    EXPECT_EQ(table->focusChild()->text(QAccessible::Name), "A2: ");
    EXPECT_TRUE(probe.find("A1: ", QAccessible::Button));
    EXPECT_FALSE(probe.find("Z999: ", QAccessible::Button));
    EXPECT_EQ(table->tableInterface()->cellAt(998, 25)->text(QAccessible::Name), "Z999: ");
    EXPECT_FALSE(table->tableInterface()->cellAt(999, 0));
}

}  // namespace
}  // namespace velto
