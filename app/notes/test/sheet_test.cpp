/*
 * Checks the grid of a sheet and the parsing of cell names, without evaluating any formula. Edits
 * are judged by the grids they return, since a Sheet is not changed in place. Rows and columns
 * count from 0 in the code but rows count from 1 in cell names.
 */
#include "notes/src/models/cell_ref.h"
#include "notes/src/models/sheet.h"

#include "notes_test_support.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

using Rows = QList<QStringList>;

}  // namespace

TEST(Sheet, BlankGrid) {
    const Sheet blank = Sheet::blank();
    EXPECT_EQ(blank.cells(), Rows(5, QStringList(4, "")));
    EXPECT_EQ(blank.width(), 4);
    // A default Sheet has no cells at all, unlike blank(), which is 5 rows by 4 columns.
    EXPECT_EQ(Sheet().width(), 0);
}

TEST(Sheet, EditsMakeNewGrids) {
    const Sheet two(Rows{{"a", "b"}, {"c", "d"}});
    const Sheet ragged(Rows{{"a", "b", "c"}, {"d"}});
    // Rows may differ in length. A new row takes the width of the first one, while withColumn()
    // adds one cell to each row and leaves the grid ragged.
    struct Case { const char* what; Sheet got; Rows want; } cases[] = {
        {"row on an empty grid", Sheet().withRow(), {{""}}},
        {"row as wide as the first", two.withRow(), {{"a", "b"}, {"c", "d"}, {"", ""}}},
        {"column", ragged.withColumn(), {{"a", "b", "c", ""}, {"d", ""}}},
        {"without a row", two.withoutRow(0), {{"c", "d"}}},
        {"without a row past the end", two.withoutRow(5), {{"a", "b"}, {"c", "d"}}},
        {"without a column", ragged.withoutColumn(1), {{"a", "c"}, {"d"}}},
        {"without the last rows", two.withoutRow(0).withoutRow(0), {}},
        {"cell inside", two.withCell(1, 0, " x "), {{"a", "b"}, {" x ", "d"}}},
        {"cell past the right", two.withCell(0, 3, "x"), {{"a", "b", "", "x"}, {"c", "d", "", ""}}},
        {"cell below, rows as wide as the first", ragged.withCell(2, 0, "x"), {{"a", "b", "c"}, {"d"}, {"x", "", ""}}},
        {"cell on an empty grid", Sheet().withCell(1, 2, "x"), {{"", "", ""}, {"", "", "x"}}},
        {"cell below an empty first row", Sheet(Rows{{}}).withCell(1, 1, "x"), {{"", ""}, {"", "x"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.cells(), c.want) << c.what;
    // After the edits above, the source grid still has its old cells.
    EXPECT_EQ(two.cells(), (Rows{{"a", "b"}, {"c", "d"}}));

    // Writing to row 7, column 5 grows the 5 by 4 grid to 8 by 6 and fills the new cells with
    // empty text.
    const Sheet grown = Sheet::blank().withCell(7, 5, "x");
    ASSERT_EQ(grown.rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        ASSERT_EQ(grown.cells().at(row).size(), 6);
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(grown.raw(row, column), row == 7 && column == 5 ? "x" : "");
    }
}

TEST(Sheet, CellsOutsideTheGridAreEmpty) {
    const Sheet ragged(Rows{{"a", "b"}, {"c"}});
    // Row 1 has one cell, so column 1 is missing there although row 0 has it.
    EXPECT_EQ(ragged.raw(1, 1), "");
    EXPECT_EQ(ragged.raw(2, 0), "");
    EXPECT_EQ(ragged.raw(-1, 0), "");
    EXPECT_EQ(ragged.raw(0, 1), "b");
}

TEST(Sheet, ColumnAndCellNames) {
    EXPECT_EQ(Sheet::columnName(0), "A");
    EXPECT_EQ(Sheet::columnName(25), "Z");
    // 'A' + 26 is '[': names are single characters, so they are proper letters only for columns 0
    // to 25.
    EXPECT_EQ(Sheet::columnName(26), "[");
    EXPECT_EQ(Sheet::cellName(2, 1), "B3");
    EXPECT_EQ(Sheet::cellName(998, 25), "Z999");
}

TEST(CellRef, ParsesAndPrints) {
    // The fields are row, column, "$" before the column and "$" before the row. "B$3" gives row 2,
    // column 1, false, true. At most three digits are read, leading zeros included, so "A007"
    // passes and "B1234" does not.
    struct Case { QString text; std::optional<CellRef> ref; QString printed; } cases[] = {
        {"$b$12", CellRef{11, 1, true, true}, "$B$12"},
        {"B$3", CellRef{2, 1, false, true}, "B$3"},
        {"$z999", CellRef{998, 25, true, false}, "$Z999"},
        {"a1", CellRef{0, 0, false, false}, "A1"},
        {"A007", CellRef{6, 0, false, false}, "A7"},
        {"B0", std::nullopt, ""},
        {"B000", std::nullopt, ""},
        {"B12x", std::nullopt, ""},
        {"B1234", std::nullopt, ""},
        {" A1", std::nullopt, ""},
        {"AA1", std::nullopt, ""},
        {"$$A1", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<CellRef> ref = CellRef::parse(c.text);
        EXPECT_EQ(ref, c.ref) << c.text.toStdString();
        if (ref) {
            EXPECT_EQ(ref->toString(), c.printed);
        }
    }
}
