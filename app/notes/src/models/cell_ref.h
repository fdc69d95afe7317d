#pragma once
// An A1 reference to one cell of a sheet: a letter for the column, 1 to 999 for the row, each
// optionally marked absolute with "$". The marks change nothing in evaluation; they are kept
// for the reference's text.
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace velto {

struct CellRef {
    int row = 0;     // 0-based: the written row number minus 1
    int column = 0;  // 0-based: A is 0, Z is 25
    bool absoluteColumn = false;
    bool absoluteRow = false;

    // "$", a letter, "$", one to three digits; the formula parser matches it at its read
    // position.
    static const QRegularExpression& pattern();
    // The whole text as a reference, letters in either case; none for anything else and for
    // row 0.
    static std::optional<CellRef> parse(const QString& text);
    QString toString() const;

    bool operator==(const CellRef&) const = default;
};

}  // namespace velto
