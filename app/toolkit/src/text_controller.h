#pragma once
// The text and selection of a text field, held apart from the field so a page can read, set and
// listen to it. Input formatters see each edit (the old and the proposed value) and give the
// value to keep; they may move the selection (a formatter that inserts a space moves the caret
// past it). Fields (ui/text_field.h) are bound to one.
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;

namespace velto {

struct TextSelection {
    int base = 0;
    int extent = 0;
    int start() const { return qMin(base, extent); }
    int end() const { return qMax(base, extent); }
    bool isCollapsed() const { return base == extent; }
    static TextSelection collapsed(int at) { return {at, at}; }
    bool operator==(const TextSelection&) const = default;
};

struct TextValue {
    QString text;
    TextSelection selection;
    bool operator==(const TextValue&) const = default;
};

using InputFormatter = std::function<TextValue(const TextValue& old, const TextValue& proposed)>;

namespace InputFormatters {
// Keeps at most `max` code units; a longer edit is refused (the old value stays).
InputFormatter lengthLimit(int max);
// Keeps at most `max` characters as `count` counts them (for what members see as characters:
// graphemes::count); a longer edit is refused.
InputFormatter characterLimit(int max, std::function<int(const QString&)> count);
// Removes every character that matches `pattern`, keeping the caret after what it followed.
InputFormatter deny(const QRegularExpression& pattern);
InputFormatter digitsOnly();
}  // namespace InputFormatters

class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject* parent = nullptr);

    QString text() const { return value_.text; }
    TextSelection selection() const { return value_.selection; }
    TextValue value() const { return value_; }

    // Sets the text with the caret at its end; formatters do not run on what the page sets.
    void setText(const QString& text);
    void setValue(TextValue value);
    void setSelection(TextSelection selection);
    void clear() { setText({}); }

    void setFormatters(std::vector<InputFormatter> formatters) { formatters_ = std::move(formatters); }
    // An edit by the member: runs the formatters in order and keeps their result.
    TextValue edit(TextValue proposed);

    // Keeps the line edit and the controller in step, both ways.
    void bind(QLineEdit* field);

signals:
    void changed();

private:
    TextValue value_;
    std::vector<InputFormatter> formatters_;
};

}  // namespace velto
