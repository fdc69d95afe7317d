/*
 * Checks how cells turn into values: formulas, typed numbers, errors, cycles and the text shown
 * for a result. A Sheet holds the raw cells, values() gives a SheetValues, and at(row, column)
 * works out a cell together with the cells it reads. Most formula tests place one formula in a
 * fixed grid and compare the shown text. The last tests fill the largest grid or use very long
 * formulas, where depth and repeated work matter.
 */
#include "notes/src/models/sheet_numbers.h"
#include "notes/src/models/sheet_values.h"

#include "notes_test_support.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velto;

namespace {

// The cells the formulas read; each case puts its formula in G1.
const Sheet formulaGrid(QList<QStringList>{
    {"2", "12%", "word", "", "=1/0", "  spaced  ", ""},
    {"3", "$1,000", "   ", "=A1*10", "=C1", "=A0", ""},
    {"4", "-$3", "=A1", "", "", "", ""},
});

// withCell() returns a new sheet, so the shared grid stays the same from case to case. Row 0,
// column 6 is G1, so a formula that read G1 would read itself.
QString shownFormula(const QString& formula) { return formulaGrid.withCell(0, 6, formula).values().at(0, 6).shown(); }

struct FormulaCase {
    const char* formula;
    const char* shown;
};

void expectFormulas(std::initializer_list<FormulaCase> cases) {
    for (const FormulaCase& c : cases) EXPECT_EQ(shownFormula(c.formula), c.shown) << c.formula;
}

}  // namespace

TEST(SheetValues, PrecedenceAndSigns) {
    // Operators of equal rank group from the left: "=8/4/2" is (8/4)/2 = 1, not 8/(4/2) = 4. Signs
    // can be stacked, as in "=+-+5".
    expectFormulas({
        {"=1+2*3", "7"},       {"=-2*-3", "6"},    {"=2--3", "5"},     {"=8/4/2", "1"},
        {"=2-3-4", "-5"},      {"=--5", "5"},      {"=+-+5", "-5"},    {"=(1+2)*3", "9"},
        {"= 1 + 2", "3"},      {"=  ( 2 )  ", "2"}, {"=1.5*.5", "0.75"}, {"=-(2+3)*2", "-10"},
    });
}

TEST(SheetValues, FormulasOutsideTheGrammarAreErrors) {
    // Formulas are stricter than typed cells: "5%", "1e3", "1,000", "$5" and "1." are errors here,
    // though such forms count as numbers when typed into a cell.
    expectFormulas({
        {"=", "#ERROR!"},       {"=1+", "#ERROR!"},     {"=(1+2", "#ERROR!"},     {"=1 2", "#ERROR!"},
        {"=5%", "#ERROR!"},     {"=1e3", "#ERROR!"},    {"=1,000", "#ERROR!"},    {"=$5", "#ERROR!"},
        {"=1.", "#ERROR!"},     {"=A0", "#ERROR!"},     {"=AA1", "#ERROR!"},      {"=A1000", "#ERROR!"},
        {"=A1:B2", "#ERROR!"},  {"=AVG(A1:A2)", "#ERROR!"}, {"=SUM(A1:)", "#ERROR!"}, {"=SUM(A1:A2", "#ERROR!"},
        {"=SUM(A1;A2)", "#ERROR!"}, {"=SUM", "#ERROR!"}, {"=)", "#ERROR!"},       {"=2*/3", "#ERROR!"},
    });
}

TEST(SheetValues, DivisionByZero) {
    // D1 is empty and reads as 0, so dividing by it is a division by zero, and so is dividing by
    // negative zero.
    expectFormulas({{"=1/0", "#DIV/0!"}, {"=1/-0", "#DIV/0!"}, {"=1/(2-2)", "#DIV/0!"}, {"=0/1", "0"}, {"=A1/D1", "#DIV/0!"}});
}

TEST(SheetValues, ReferencesReadNumbersEmptyCellsAndErrors) {
    // The first error from the left wins: E1+C1 gives "#DIV/0!" and C1+E1 gives "#VALUE!". In
    // "=D2+C3" both cells are formulas themselves: A1*10 is 20 and A1 is 2, together 22.
    expectFormulas({
        {"=A1+A2", "5"},         {"=a1+$A$2+A$3", "9"}, {"=B1*2", "0.24"},  {"=B2*2", "2000"},
        {"=B3", "-3"},           {"=D1+1", "1"},        {"=C2+1", "1"},     {"=G3+Z999", "0"},
        {"=C1", "#VALUE!"},      {"=F1", "#VALUE!"},    {"=E1", "#DIV/0!"}, {"=E2", "#VALUE!"},
        {"=F2", "#ERROR!"},      {"=D2+C3", "22"},      {"=E1+C1", "#DIV/0!"}, {"=C1+E1", "#VALUE!"},
    });
}

TEST(SheetValues, SumOverRangesAndArguments) {
    // A range skips text, but a single reference to text is an error, so SUM(C1:C2) is 0 and
    // SUM(C1) is "#VALUE!". Corners may come in any order. A1:B2 adds 2 + 0.12 + 3 + 1000 =
    // 1005.12. Errors inside a range are passed on.
    expectFormulas({
        {"=SUM(A1:A3)", "9"},           {"=SUM(A3:A1)", "9"},        {"=sum (a1:b2)", "1005.12"},
        {"=SUM(B2:A1)", "1005.12"},     {"=SUM(A1:D3)", "1028.12"},  {"=SUM()", "0"},
        {"=SUM( )", "0"},               {"=SUM(A1:A3)*2", "18"},     {"=SUM(A1, 5, A2*2)", "13"},
        {"=sum(b2:a1, 5, C3*2)", "1014.12"}, {"=SUM(SUM(A1:A2), 1)", "6"}, {"=SUM(A1 : A2)", "5"},
        {"=SUM(C1)", "#VALUE!"},        {"=SUM(C1:C2)", "0"},        {"=SUM(A1:E1)", "#DIV/0!"},
        {"=SUM(E2:A1)", "#DIV/0!"},     {"=SUM(F2)", "#ERROR!"},     {"=SUM(Y998:Z999)", "0"},
    });
}

TEST(SheetValues, CellsOutsideTheGridAndPlainCells) {
    SheetValues values = formulaGrid.values();
    // Positions beyond the grid or below zero give an empty value, so callers need no range check.
    EXPECT_EQ(values.at(9, 0), CellValue::empty());
    EXPECT_EQ(values.at(0, 9), CellValue::empty());
    EXPECT_EQ(values.at(-1, 0), CellValue::empty());
    EXPECT_EQ(values.at(0, 2), CellValue::ofText("word"));
    EXPECT_EQ(values.at(0, 5).shown(), "  spaced  ");  // text keeps its spaces
    EXPECT_TRUE(values.at(1, 2).isEmpty());          // spaces alone are empty
    EXPECT_EQ(values.at(0, 4).error(), "#DIV/0!");
}

TEST(SheetValues, CyclesEndInRefErrors) {
    // A1 and B1 form the cycle. C1 and D1 are outside it but read into it, so they end in the same
    // error.
    const Sheet pair(QList<QStringList>{{"=B1", "=A1", "=A1+1", "=C1"}});
    SheetValues values = pair.values();
    for (int column = 0; column < 4; ++column) EXPECT_EQ(values.at(0, column).shown(), "#REF!") << column;
    EXPECT_EQ(Sheet(QList<QStringList>{{"=A1"}}).values().at(0, 0).shown(), "#REF!");
    // The range contains the cell that holds the formula, which makes a cycle of one cell.
    EXPECT_EQ(Sheet(QList<QStringList>{{"=SUM(A1:A2)"}, {"1"}}).values().at(0, 0).shown(), "#REF!");
    // Asked from the other end, the same cycle gives the same answers.
    SheetValues fromEnd = pair.values();
    EXPECT_EQ(fromEnd.at(0, 3).shown(), "#REF!");
    EXPECT_EQ(fromEnd.at(0, 0).shown(), "#REF!");
}

TEST(SheetValues, CycleResultsDoNotDependOnWhichCellIsAskedFirst) {
    struct Case {
        QStringList cells;
        QStringList shown;
    };
    // These rows guard the kept results: an answer stored while a cycle is still being followed
    // must not depend on where the reading began. In the last one, "5" is read by the cycle but is
    // not part of it, so it keeps its value.
    const std::vector<Case> cases{
        // A1 fails before it reads B1: the cycle is never reached.
        {{"=1/0+B1", "=A1"}, {"#DIV/0!", "#DIV/0!"}},
        {{"=1/0+B1", "=C1", "=A1"}, {"#DIV/0!", "#DIV/0!", "#DIV/0!"}},
        {{"=B1", "=A1", "=B1+1"}, {"#REF!", "#REF!", "#REF!"}},
        {{"=B1+C1", "=A1", "5"}, {"#REF!", "#REF!", "5"}},
    };
    for (const Case& c : cases) {
        const Sheet sheet(QList<QStringList>{c.cells});
        for (int first = 0; first < c.cells.size(); ++first) {
            SCOPED_TRACE(c.cells.join(" | ").toStdString() + ", asked first: " + std::to_string(first));
            // New values for each starting cell, since results kept from the previous round would
            // hide the effect of the order.
            SheetValues values = sheet.values();
            // The result is dropped on purpose; the call only decides where evaluation begins.
            values.at(0, first);
            for (int column = 0; column < c.cells.size(); ++column)
                EXPECT_EQ(values.at(0, column).shown(), c.shown[column]) << column;
        }
    }
}

TEST(SheetValues, TypedConstants) {
    // A number too large for a double becomes infinity and one too small becomes zero. The
    // comparison treats 0.0 and -0.0 as equal, so the sign of that zero is not checked.
    struct Case { const char* typed; double number; } numbers[] = {
        {"1,234.50", 1234.5}, {"12%", 0.12}, {"12 %", 0.12}, {"$5", 5},   {"-$3", -3},  {"$-3", -3},
        {"1e3", 1000},        {"+7", 7},     {"1.", 1},      {".5", 0.5}, {"5.e1", 50}, {" 42 ", 42},
        {"-1E-2", -0.01},     {"1e400", std::numeric_limits<double>::infinity()}, {"-1e-400", -0.0},
        {"Infinity", std::numeric_limits<double>::infinity()}, {"-Infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : numbers) {
        const CellValue value = Sheet(QList<QStringList>{{c.typed}}).values().at(0, 0);
        ASSERT_TRUE(value.number()) << c.typed;
        EXPECT_EQ(*value.number(), c.number) << c.typed;
        EXPECT_EQ(value.shown(), QString(c.typed).trimmed()) << c.typed;  // shown as typed
    }
    // NaN is not equal to itself, so it cannot go through the table above.
    const CellValue nan = Sheet(QList<QStringList>{{"NaN"}}).values().at(0, 0);
    ASSERT_TRUE(nan.number());
    EXPECT_TRUE(std::isnan(*nan.number()));

    // Words for special numbers count only in the exact spelling "NaN" or "Infinity", and digits
    // other than 0 to 9 stay text. Whatever is not a number is kept as typed, without an error.
    for (const char* text : {"0x10", "inf", "nan", "1e", ".", "--1", "$", "%", "1-", "1.2.3", "e5", "infinity", "١٢"})
        EXPECT_EQ(Sheet(QList<QStringList>{{text}}).values().at(0, 0), CellValue::ofText(text)) << text;
}

TEST(SheetValues, NumberDisplay) {
    // Results are rounded to ten significant digits and trailing zeros go, so 0.1+0.2 shows as
    // 0.3. Whole numbers below 1e15 are shown in full. The exponent form starts below 0.000001,
    // and for fractions once rounding reaches 1e10.
    expectFormulas({
        {"=1000000*1000000000", "1.000000000e+15"}, {"=999999999999999", "999999999999999"}, {"=-0", "0"},
        {"=0.1+0.2", "0.3"}, {"=1/3", "0.3333333333"}, {"=2.5", "2.5"}, {"=.000001", "0.000001"},
        {"=.0000001", "1.000000000e-7"}, {"=10000000000+0.5", "1.000000000e+10"},
    });
    // These go straight to shown(), because infinities, NaN and exponents cannot be written as a
    // number in a formula. The exponent form always keeps nine decimals, even when they are zeros.
    struct Case { double number; const char* shown; } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {123456.7891, "123456.7891"},
        {-1.5, "-1.5"},
        {0.5, "0.5"},
        {0.000123, "0.000123"},
        {123.456, "123.456"},
        {1234567890.5, "1234567891"},             // a tie goes up, and ten digits need no point
        {9999999999.5, "1.000000000e+10"},        // rounding carries into a new digit
        {1000000000500000.0, "1.000000001e+15"},  // a tie in exponent form goes up too
        {1e21, "1.000000000e+21"},
        {-2.5e-8, "-2.500000000e-8"},
        {1e100, "1.000000000e+100"},
        {5e-324, "4.940656458e-324"},
        {std::numeric_limits<double>::max(), "1.797693135e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {-123456789012345.0, "-123456789012345"},
    };
    for (const Case& c : cases) EXPECT_EQ(sheet_numbers::shown(c.number), c.shown) << c.number;
}

TEST(CellValue, EqualityIgnoresTheTypedText) {
    EXPECT_EQ(CellValue::ofNumber(5, "5"), CellValue::ofNumber(5, "5.0"));
    // Equal values must have equal hashes or QHash lookups would miss them. That covers the
    // ignored typed text and also 0.0 and -0.0, which compare equal but differ in their bits.
    EXPECT_EQ(qHash(CellValue::ofNumber(5, "5")), qHash(CellValue::ofNumber(5)));
    EXPECT_EQ(qHash(CellValue::ofNumber(0.0)), qHash(CellValue::ofNumber(-0.0)));
    EXPECT_NE(CellValue::ofText("5"), CellValue::ofNumber(5));
    // The kind of value counts along with its text: a cell in which someone typed "#REF!" is not
    // an error.
    EXPECT_NE(CellValue::ofText("#REF!"), CellValue::ofError("#REF!"));
    EXPECT_EQ(CellValue::ofError("#REF!"), CellValue::ofError("#REF!"));
    EXPECT_EQ(CellValue::empty(), CellValue::ofText(""));
}

TEST(SheetValues, LongestChainInTheGridGetsItsValue) {
    // Every cell adds one to the one before it, row by row: 25,974 references deep.
    QList<QStringList> rows(999, QStringList(26));
    for (int row = 0; row < 999; ++row) {
        for (int column = 0; column < 26; ++column) {
            // Cells are numbered row by row. For A2 this is 1 * 26 + 0 - 1 = 25, which is Z1; A1
            // gives -1 and becomes the constant that starts the chain.
            const int before = row * 26 + column - 1;
            rows[row][column] = before < 0 ? "1" : "=" + Sheet::cellName(before / 26, before % 26) + "+1";
        }
    }
    SheetValues values = Sheet(rows).values();
    // The last cell is asked first, so nothing has been kept yet and the full depth is followed in
    // one call. A500 would be row 499; row 500 starts at number 13000 and so has the value 13001.
    EXPECT_EQ(values.at(998, 25).shown(), "25974");
    EXPECT_EQ(values.at(500, 0).shown(), "13001");
}

TEST(SheetValues, TheLongestCycleInTheGridEndsAlikeFromAnyCell) {
    // Every cell reads the next one, row by row, and the last reads A1.
    QList<QStringList> rows(999, QStringList(26));
    for (int row = 0; row < 999; ++row) {
        for (int column = 0; column < 26; ++column) {
            // The remainder closes the ring: after Z999, number 25973, comes 25974 % 25974 = 0,
            // which is A1.
            const int next = (row * 26 + column + 1) % (999 * 26);
            rows[row][column] = "=" + Sheet::cellName(next / 26, next % 26);
        }
    }
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "A1 divides by zero first" : "a plain cycle");
        // A1 now fails at 1/0 before it reads B1, so the ring is open there and its error travels
        // back to the others. `rows` stays changed, so the plain cycle has to run first.
        if (escape) rows[0][0] = "=1/0+B1";
        SheetValues values = Sheet(rows).values();
        const QString shown = escape ? "#DIV/0!" : "#REF!";
        // The first question lands in the middle of the ring, and the later ones check that its
        // start and end got the same answer.
        EXPECT_EQ(values.at(500, 13).shown(), shown);
        EXPECT_EQ(values.at(0, 0).shown(), shown);
        EXPECT_EQ(values.at(998, 25).shown(), shown);
        EXPECT_EQ(values.at(0, 1).shown(), shown);
    }
}

TEST(SheetValues, CellsReadManyTimesAreComputedOnce) {
    // Each cell reads the one above twice: without keeping values this is 2^60 evaluations.
    QList<QStringList> rows{{"1"}};
    // Each row doubles the one above: A2 is 2, A3 is 4, and A60 is 2^59, shown as 5.764607523e+17.
    for (int row = 1; row < 60; ++row) rows.append({"=A" + QString::number(row) + "+A" + QString::number(row)});
    EXPECT_EQ(Sheet(rows).values().at(59, 0).shown(), "5.764607523e+17");
}

TEST(SheetValues, NestingPastTheCapIsAnError) {
    // nested(2) gives "=((1))". The tests fix that 200 levels work and 100000 do not, but not
    // where the cap lies between them.
    auto nested = [](int depth) { return "=" + QString(depth, u'(') + "1" + QString(depth, u')'); };
    EXPECT_EQ(shownFormula(nested(200)), "1");
    EXPECT_EQ(shownFormula(nested(100000)), "#ERROR!");
    // Stacked signs, unclosed parentheses and nested SUM calls must meet the cap as well. Without
    // it, recursion this deep could exhaust the stack instead of giving an error.
    EXPECT_EQ(shownFormula("=" + QString(100000, u'-') + "1"), "#ERROR!");
    EXPECT_EQ(shownFormula("=" + QString(100000, u'(')), "#ERROR!");
    QString sums = "=";
    for (int i = 0; i < 100000; ++i) sums += "SUM(";
    EXPECT_EQ(shownFormula(sums), "#ERROR!");
}

TEST(SheetValues, LongFormulaIsReadInOnePass) {
    QString formula = "=SUM(A1:A1)";
    // Terms in a row are not nesting, so this length must not run into the cap: 5 from the sum
    // plus 100000 ones is 100005.
    for (int i = 0; i < 100000; ++i) formula += "+1";
    EXPECT_EQ(Sheet(QList<QStringList>{{"5", formula}}).values().at(0, 1).shown(), "100005");
}
