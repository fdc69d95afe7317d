/*
 * Builds, reads and compares cell values that are tagged by kind. Texts and errors share one
 * string field, so the kind must be checked before that field means anything. Equality and hash
 * use the same parts, which lets values serve as hash keys.
 */
#include "notes/src/models/cell_value.h"

#include "notes/src/models/sheet_numbers.h"

#include <QHashFunctions>

namespace velto {

CellValue CellValue::ofNumber(double number, std::optional<QString> typed) {
    return CellValue(Kind::number, number, QString(), std::move(typed));
}

CellValue CellValue::ofText(const QString& text) { return CellValue(Kind::text, 0, text, std::nullopt); }

CellValue CellValue::ofError(const QString& error) { return CellValue(Kind::error, 0, error, std::nullopt); }

std::optional<double> CellValue::number() const {
    return kind_ == Kind::number ? std::optional<double>(number_) : std::nullopt;
}

std::optional<QString> CellValue::text() const {
    return kind_ == Kind::text ? std::optional<QString>(text_) : std::nullopt;
}

std::optional<QString> CellValue::error() const {
    return kind_ == Kind::error ? std::optional<QString>(text_) : std::nullopt;
}

QString CellValue::shown() const {
    if (kind_ != Kind::number) return text_;
    // A number typed as "1.50" is shown as "1.50", while a computed one has no typed text and is
    // formatted.
    return typed_ ? *typed_ : sheet_numbers::shown(number_);
}

bool CellValue::operator==(const CellValue& other) const {
    // The text "5" and the number 5 differ, as do a text and an error with the same characters.
    if (kind_ != other.kind_) return false;
    return kind_ == Kind::number ? number_ == other.number_ : text_ == other.text_;
}

size_t qHash(const CellValue& value, size_t seed) {
    // 0 and -0 are equal, so they hash alike.
    const double number = value.number_ == 0 ? 0.0 : value.number_;
    // The typed text stays out of the hash because equality ignores it: 1.50 and 1.5 must hash
    // alike.
    return value.kind_ == CellValue::Kind::number ? qHashMulti(seed, int(value.kind_), number)
                                                  : qHashMulti(seed, int(value.kind_), value.text_);
}

}  // namespace velto
