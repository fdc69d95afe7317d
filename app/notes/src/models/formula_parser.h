#pragma once
// Reads one formula (the text after "=") and computes its number, reading other cells through
// SheetValues: + - * / with the usual precedence, parentheses, unary signs, A1 references and
// SUM over references, ranges and sums. Any problem is thrown as a SheetError with its error
// text. With a list of reads instead of values, it only notes the cells the formula reads (all
// of them stand for 0), so that SheetValues can compute them first.
#include <QList>
#include <QString>

namespace velto {

class SheetValues;
struct CellRef;

struct SheetError {
    QString message;
};

// A rectangle of cells a formula reads, corners included.
struct CellSpan {
    int top = 0, left = 0, bottom = 0, right = 0;
};

class FormulaParser {
public:
    FormulaParser(const QString& formula, SheetValues& values) : text_(formula), values_(&values) {}
    FormulaParser(const QString& formula, QList<CellSpan>& reads) : text_(formula), reads_(&reads) {}

    double parse();

private:
    double sum();
    double product();
    double unary();
    double atom();
    double sumFunction();
    double numberAt(const CellRef& ref);
    double rangeSum(const CellRef& from, const CellRef& to);
    std::optional<CellRef> reference();
    void space();
    bool take(QChar c);
    [[noreturn]] static void fail(const QString& error);

    const QString& text_;
    SheetValues* values_ = nullptr;
    QList<CellSpan>* reads_ = nullptr;
    qsizetype at_ = 0;
    int depth_ = 0;
};

}  // namespace velto
