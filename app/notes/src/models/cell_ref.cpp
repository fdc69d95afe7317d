/*
 * Converts between written references and zero-based cell positions, with one pattern whose four
 * groups are the column mark, the letter, the row mark and the digits.
 */
#include "notes/src/models/cell_ref.h"

#include "notes/src/models/sheet.h"

namespace velto {

const QRegularExpression& CellRef::pattern() {
    static const QRegularExpression pattern(QStringLiteral(R"((\$?)([A-Za-z])(\$?)([0-9]{1,3}))"));
    return pattern;
}

std::optional<CellRef> CellRef::parse(const QString& text) {
    const QRegularExpressionMatch match =
        pattern().match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    // Anchoring fixes only the start, so the length is compared too: "A1234" matches as "A123" and
    // is refused.
    if (!match.hasMatch() || match.capturedLength() != text.size()) return std::nullopt;
    const int number = match.capturedView(4).toInt();
    if (number < 1) return std::nullopt;
    // "$b12" gives row 11, column 1, with only the column absolute.
    return CellRef{number - 1, match.capturedView(2).at(0).toUpper().unicode() - u'A', !match.capturedView(1).isEmpty(),
                   !match.capturedView(3).isEmpty()};
}

QString CellRef::toString() const {
    return (absoluteColumn ? QStringLiteral("$") : QString()) + Sheet::columnName(column) +
           (absoluteRow ? QStringLiteral("$") : QString()) + QString::number(row + 1);
}

}  // namespace velto
