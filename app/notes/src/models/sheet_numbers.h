#pragma once
// Numbers in sheet cells: reading what a member typed, converting formula digits, and the
// display rule. Used by SheetValues, the formula parser and CellValue.
#include <QString>
#include <QStringView>
#include <optional>

namespace velto::sheet_numbers {

// A typed constant: "," and spaces ignored, a trailing "%" divides by 100, a leading "$" or
// "-$" is dropped, then a strict decimal: sign, digits with an optional point and fraction,
// an optional exponent, or "Infinity" or "NaN". None for anything else.
std::optional<double> typedNumber(const QString& text);

// The value of a text already known to be a decimal (optional sign, digits and point, optional
// exponent): to the nearest double, infinite past the largest and zero below the smallest.
double decimalValue(QStringView decimal);

// Whole numbers below 1e15 as integers; others with 10 significant digits as ECMAScript's
// toPrecision(10) writes them, trailing zeros dropped from the plain form.
QString shown(double number);

}  // namespace velto::sheet_numbers
