#pragma once
// What one cell of a sheet is worth: a number, a text or an error text ("#ERROR!", "#DIV/0!",
// "#VALUE!", "#REF!"). A number the member typed keeps its text as typed, which is how it is
// shown; it takes no part in equality. The empty cell is the text "".
#include <QString>
#include <optional>

namespace velto {

namespace sheet_errors {
inline const QString syntax = QStringLiteral("#ERROR!");
inline const QString divisionByZero = QStringLiteral("#DIV/0!");
inline const QString notANumber = QStringLiteral("#VALUE!");
inline const QString badReference = QStringLiteral("#REF!");
}  // namespace sheet_errors

class CellValue {
public:
    // The empty value.
    CellValue() = default;
    static CellValue empty() { return CellValue(); }
    static CellValue ofNumber(double number, std::optional<QString> typed = std::nullopt);
    static CellValue ofText(const QString& text);
    static CellValue ofError(const QString& error);

    std::optional<double> number() const;
    std::optional<QString> text() const;
    std::optional<QString> error() const;
    const std::optional<QString>& typed() const { return typed_; }
    bool isNumber() const { return kind_ == Kind::number; }
    bool isError() const { return kind_ == Kind::error; }
    bool isEmpty() const { return kind_ == Kind::text && text_.isEmpty(); }

    // The text to show: the error, the text, the number as typed, or the number written with
    // up to 10 significant digits.
    QString shown() const;
    QString toString() const { return shown(); }

    bool operator==(const CellValue& other) const;

private:
    enum class Kind { number, text, error };
    CellValue(Kind kind, double number, QString text, std::optional<QString> typed)
        : kind_(kind), number_(number), text_(std::move(text)), typed_(std::move(typed)) {}

    friend size_t qHash(const CellValue& value, size_t seed);

    Kind kind_ = Kind::text;
    double number_ = 0;
    QString text_;  // the text, or the error text
    std::optional<QString> typed_;
};

size_t qHash(const CellValue& value, size_t seed = 0);

}  // namespace velto
