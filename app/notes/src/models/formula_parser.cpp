/*
 * Evaluates a formula by recursive descent: sum calls product, product calls unary, unary calls
 * atom, and atom returns to sum for parentheses and SUM. All of them advance one shared read
 * position, and a problem leaves the whole descent as a thrown SheetError. The same grammar serves
 * two modes, chosen by the constructor: computing from cell values, or noting the cells read with
 * 0 in their place. Cell access therefore goes through numberAt and rangeSum, where the modes
 * part.
 */
#include "notes/src/models/formula_parser.h"

#include "notes/src/models/cell_ref.h"
#include "notes/src/models/note_patterns.h"
#include "notes/src/models/sheet_numbers.h"
#include "notes/src/models/sheet_values.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto {

namespace {

// Parentheses and signs nested deeper than this are no formula a member writes; the cap keeps
// a crafted one from exhausting the stack.
constexpr int deepestNesting = 256;
// Columns A to Z, rows 1 to 999.
constexpr int lastColumn = 25;
constexpr int lastRow = 998;

bool isDigitOrPoint(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }
bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The end of the run of characters from `at` that pass `test`.
template <class Test>
qsizetype runEnd(QStringView text, qsizetype at, Test test) {
    while (at < text.size() && test(text.at(at))) ++at;
    return at;
}

// A match at the read position. Each pattern is given only the stretch of the formula it
// could take (and, for a look-ahead, the character after it), so a long formula is read in
// one pass rather than handed whole to every match.
QRegularExpressionMatch matchHere(const QRegularExpression& pattern, QStringView text, qsizetype at, qsizetype end) {
    // The end is clamped because a caller may pass one beyond the text, as reference does near the
    // end of a formula.
    return pattern.match(text.mid(at, std::min(end, text.size()) - at), 0, QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
}

const QRegularExpression& numberPattern() {
    // At least one digit must follow a point: "5." matches only "5", and the point left over
    // becomes a syntax error later.
    static const QRegularExpression pattern(QStringLiteral(R"([0-9]+(?:\.[0-9]+)?|\.[0-9]+)"));
    return pattern;
}

// Letters followed, after ECMAScript white space, by "(".
const QRegularExpression& functionPattern() {
    // The parenthesis is only looked at, not consumed, so the match covers just the name.
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z]+(?=") + note_patterns::ecmaSpaceClass() +
                                            QStringLiteral(R"(*\())"));
    return pattern;
}

}  // namespace

void FormulaParser::fail(const QString& error) { throw SheetError{error}; }

double FormulaParser::parse() {
    const double value = sum();
    space();
    // Anything left after a complete sum is an error: "1 2" stops after the 1.
    if (at_ < text_.size()) fail(sheet_errors::syntax);
    return value;
}

void FormulaParser::space() {
    while (at_ < text_.size() && text_.at(at_) == u' ') ++at_;
}

bool FormulaParser::take(QChar c) {
    // Spaces are skipped even when the character does not match, so after a failed take the
    // position stands on the next non-space character.
    space();
    if (at_ >= text_.size() || text_.at(at_) != c) return false;
    ++at_;
    return true;
}

double FormulaParser::sum() {
    // Looping instead of recursing groups from the left: "7-2-1" goes 7, 5, 4.
    double value = product();
    for (;;) {
        if (take(u'+')) value += product();
        else if (take(u'-')) value -= product();
        else return value;
    }
}

double FormulaParser::product() {
    double value = unary();
    for (;;) {
        if (take(u'*')) {
            value *= unary();
        } else if (take(u'/')) {
            const double divisor = unary();
            // Also true for -0, so a division by either zero ends in the error text and not in
            // infinity.
            if (divisor == 0) {
                // While only noting reads, values are stand-ins; the formula reads on.
                if (!reads_) fail(sheet_errors::divisionByZero);
                value = 0;
            } else {
                value /= divisor;
            }
        } else {
            return value;
        }
    }
}

double FormulaParser::unary() {
    // Signs and parentheses each cost one level, as both come back through here. A number inside
    // 255 parentheses still parses; 256 give a syntax error.
    if (depth_ >= deepestNesting) fail(sheet_errors::syntax);
    ++depth_;
    // Gives the level back on every way out, thrown errors included, so the depth counts nesting
    // and not the number of operands.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    // The sign binds tighter than any operator and may repeat: "--2" is 2, and "3*-2" is -6.
    if (take(u'-')) return -unary();
    if (take(u'+')) return unary();
    return atom();
}

double FormulaParser::atom() {
    // This take also skips leading spaces, which the read of the first character below relies on.
    if (take(u'(')) {
        const double value = sum();
        if (!take(u')')) fail(sheet_errors::syntax);
        return value;
    }
    // Each pattern runs only where its first character can stand.
    const QChar first = at_ < text_.size() ? text_.at(at_) : QChar();
    if (isDigitOrPoint(first)) {
        if (const QRegularExpressionMatch number =
                matchHere(numberPattern(), text_, at_, runEnd(text_, at_, isDigitOrPoint));
            number.hasMatch()) {
            at_ += number.capturedLength();
            return sheet_numbers::decimalValue(number.capturedView());
        }
    }
    if (isAsciiLetter(first)) {
        // One past the place where "(" would stand. For "SUM (" the letters end at 3 and the space
        // at 4, so this is 5. With nothing after the name it exceeds the text size, which the next
        // line tests before reading the character.
        const qsizetype nameEnd = runEnd(text_, runEnd(text_, at_, isAsciiLetter), note_patterns::isEcmaSpace) + 1;
        const bool opens = nameEnd <= text_.size() && text_.at(nameEnd - 1) == u'(';
        const QRegularExpressionMatch name = opens ? matchHere(functionPattern(), text_, at_, nameEnd) : QRegularExpressionMatch();
        if (name.hasMatch()) {
            // SUM in either case is the only function; another name before "(" is a syntax error.
            if (name.capturedView().compare(QLatin1String("SUM"), Qt::CaseInsensitive) != 0) fail(sheet_errors::syntax);
            at_ += name.capturedLength();
            if (!take(u'(')) fail(sheet_errors::syntax);
            return sumFunction();
        }
    }
    // A letter not followed by "(" arrives here, so "A1" is read as a reference.
    if (const std::optional<CellRef> ref = reference()) return numberAt(*ref);
    fail(sheet_errors::syntax);
}

std::optional<CellRef> FormulaParser::reference() {
    space();
    if (at_ >= text_.size() || (text_.at(at_) != u'$' && !isAsciiLetter(text_.at(at_)))) return std::nullopt;
    // "$", a letter, "$" and three digits at most.
    const QRegularExpressionMatch match = matchHere(CellRef::pattern(), text_, at_, at_ + 6);
    if (!match.hasMatch()) return std::nullopt;
    std::optional<CellRef> ref = CellRef::parse(match.captured());
    // The position moves only on success. "A0" fits the pattern but is no reference, so it stays
    // unread and atom reports a syntax error.
    if (ref) at_ += match.capturedLength();
    return ref;
}

double FormulaParser::sumFunction() {
    // "SUM()" is 0, but an empty argument after a comma is an error.
    if (take(u')')) return 0;
    double total = 0;
    for (;;) {
        // Remembered because a reference may begin a range or a longer sum. For "A1+2" no ":"
        // follows A1, so the position goes back and sum reads the whole argument. Reading a
        // reference notes no cell, so the second reading leaves no duplicate.
        const qsizetype start = at_;
        const std::optional<CellRef> first = reference();
        if (first && take(u':')) {
            const std::optional<CellRef> second = reference();
            if (!second) fail(sheet_errors::syntax);
            total += rangeSum(*first, *second);
        } else {
            at_ = start;
            total += sum();
        }
        if (take(u')')) return total;
        if (!take(u',')) fail(sheet_errors::syntax);
    }
}

double FormulaParser::numberAt(const CellRef& ref) {
    if (ref.column > lastColumn || ref.row > lastRow) fail(sheet_errors::badReference);
    // Noting comes before any look at values_, which is null in this mode. A single cell is a span
    // with equal corners.
    if (reads_) {
        reads_->append({ref.row, ref.column, ref.row, ref.column});
        return 0;
    }
    const CellValue& value = values_->valueAt(ref.row, ref.column);
    // The other cell's error text is passed on unchanged, so a formula shows the error of the cell
    // it depends on.
    if (value.isError()) fail(value.shown());
    if (value.isNumber()) return *value.number();
    // Other text is an error, while an empty cell counts as 0. Within a range both are skipped, so
    // SUM(A1) fails on a text where SUM(A1:A1) gives 0.
    if (!value.isEmpty()) fail(sheet_errors::notANumber);
    return 0;
}

double FormulaParser::rangeSum(const CellRef& from, const CellRef& to) {
    // Corners may be written in any order: "B3:A1" becomes rows 0 to 2 and columns 0 to 1, six
    // cells.
    const CellSpan span{std::min(from.row, to.row), std::min(from.column, to.column), std::max(from.row, to.row),
                        std::max(from.column, to.column)};
    if (reads_) {
        reads_->append(span);
        return 0;
    }
    double total = 0;
    for (int row = span.top; row <= span.bottom; ++row) {
        for (int column = span.left; column <= span.right; ++column) {
            const CellValue& value = values_->valueAt(row, column);
            // Cells are read row by row, so the first error in that order is the one reported.
            if (value.isError()) fail(value.shown());
            if (value.isNumber()) total += *value.number();
        }
    }
    return total;
}

}  // namespace velto
