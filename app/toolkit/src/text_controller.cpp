/*
 * Holds a text and its selection as one value and keeps a line edit in step with it. setText(),
 * setValue() and setSelection() store without formatting, while edit() runs the formatters first.
 * bind() shows the value through changed and sends the field's own changes back through edit(),
 * with equality checks ending the round trip.
 */
#include "toolkit/src/text_controller.h"
#include <QLineEdit>
#include <QPointer>

namespace velto {

namespace {
TextSelection clampTo(TextSelection s, int length) {
    return {qBound(0, s.base, length), qBound(0, s.extent, length)};
}
}  // namespace

InputFormatter InputFormatters::lengthLimit(int max) {
    return [max](const TextValue& old, const TextValue& proposed) {
        // An edit that is too long is refused whole, selection included, rather than cut; the
        // length counts UTF-16 units.
        return proposed.text.size() <= max ? proposed : old;
    };
}

InputFormatter InputFormatters::characterLimit(int max, std::function<int(const QString&)> count) {
    return [max, count = std::move(count)](const TextValue& old, const TextValue& proposed) {
        return count(proposed.text) <= max ? proposed : old;
    };
}

InputFormatter InputFormatters::deny(const QRegularExpression& pattern) {
    return [pattern](const TextValue&, const TextValue& proposed) {
        // Each removed character before a selection end pulls that end back by one.
        TextValue out;
        // With digits only, "a1b2" and the caret at 4 lose two characters before the caret, giving
        // "12" and the caret at 2. The tests below use the proposed positions, since i runs over
        // the proposed text.
        int base = proposed.selection.base, extent = proposed.selection.extent;
        for (int i = 0; i < proposed.text.size(); ++i) {
            const QString ch = proposed.text.mid(i, 1);
            if (pattern.match(ch).hasMatch()) {
                if (i < proposed.selection.base) --base;
                if (i < proposed.selection.extent) --extent;
            } else {
                out.text += ch;
            }
        }
        out.selection = clampTo({base, extent}, int(out.text.size()));
        return out;
    };
}

InputFormatter InputFormatters::digitsOnly() { return deny(QRegularExpression("[^0-9]")); }

TextController::TextController(QString text, QObject* parent) : QObject(parent) { setText(text); }

void TextController::setText(const QString& text) {
    setValue({text, TextSelection::collapsed(int(text.size()))});
}

void TextController::setValue(TextValue value) {
    value.selection = clampTo(value.selection, int(value.text.size()));
    // Without this stop, the controller and a bound field would keep answering each other's
    // signals.
    if (value == value_) return;
    value_ = std::move(value);
    emit changed();
}

void TextController::setSelection(TextSelection selection) { setValue({value_.text, selection}); }

TextValue TextController::edit(TextValue proposed) {
    proposed.selection = clampTo(proposed.selection, int(proposed.text.size()));
    // Each formatter gets the stored value as old and the previous formatter's result as proposed,
    // so their order matters.
    for (const InputFormatter& formatter : formatters_) proposed = formatter(value_, proposed);
    setValue(proposed);
    return value_;
}

void TextController::bind(QLineEdit* field) {
    QPointer<QLineEdit> guard(field);
    auto show = [this, guard] {
        if (!guard) return;
        // QLineEdit::setText moves the cursor and clears the undo history, so it is skipped when
        // the text already matches.
        if (guard->text() != value_.text) guard->setText(value_.text);
        const TextSelection s = value_.selection;
        if (s.isCollapsed()) guard->setCursorPosition(s.extent);
        else guard->setSelection(s.base, s.extent - s.base);
    };
    // Runs before the field's signals are connected, so the first text does not come back as an
    // edit.
    show();
    connect(this, &TextController::changed, field, show);
    // Every change of the field's text that the controller did not make is an edit: the member's
    // typing, and also a screen reader or a test driver setting the text through accessibility.
    connect(field, &QLineEdit::textChanged, this, [this, guard](const QString& text) {
        if (text == value_.text) return;
        const int caret = guard->cursorPosition();
        edit({text, TextSelection::collapsed(caret)});
        // A formatter may have refused or changed the edit: the field shows what was kept.
        if (guard->text() != value_.text || guard->cursorPosition() != value_.selection.extent) {
            guard->setText(value_.text);
            guard->setCursorPosition(value_.selection.extent);
        }
    });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this, guard](int, int now) {
        if (guard->text() == value_.text && !guard->hasSelectedText()) setSelection(TextSelection::collapsed(now));
    });
}

}  // namespace velto
