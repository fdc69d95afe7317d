/*
 * Carries text and selection between a multi-line field and a controller. Changes of the
 * controller go to show, those of the field to fieldEdited or fieldMoved, and one shared flag
 * keeps a write to one side from coming back as a change of the other. The binding belongs to the
 * field and uses the controller through a plain pointer, so the controller has to outlive it.
 */
#include "ui/src/text/plain_text_binding.h"
#include "toolkit/src/text_controller.h"
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace velto {

PlainTextBinding* PlainTextBinding::bind(TextController* controller, QPlainTextEdit* field) {
    return new PlainTextBinding(controller, field);
}

PlainTextBinding::PlainTextBinding(TextController* controller, QPlainTextEdit* field)
    : QObject(field), controller_(controller), field_(field) {
    // Runs before the connections are made: the controller's value wins at the start.
    show();
    connect(controller_, &TextController::changed, this, &PlainTextBinding::show);
    connect(field_, &QPlainTextEdit::textChanged, this, &PlainTextBinding::fieldEdited);
    connect(field_, &QPlainTextEdit::cursorPositionChanged, this, &PlainTextBinding::fieldMoved);
    connect(field_, &QPlainTextEdit::selectionChanged, this, &PlainTextBinding::fieldMoved);
}

void PlainTextBinding::show() {
    if (writing_) return;
    writing_ = true;
    const TextValue value = controller_->value();
    // Equal text is not set again, because setPlainText resets the caret and the undo history.
    if (field_->toPlainText() != value.text) field_->setPlainText(value.text);
    QTextCursor cursor = field_->textCursor();
    const TextSelection s = value.selection;
    if (cursor.anchor() != s.base || cursor.position() != s.extent) {
        // Base first, then extent with the anchor kept, so a selection drawn backwards stays so.
        cursor.setPosition(s.base);
        cursor.setPosition(s.extent, QTextCursor::KeepAnchor);
        field_->setTextCursor(cursor);
    }
    writing_ = false;
}

void PlainTextBinding::fieldEdited() {
    if (writing_) return;
    const QTextCursor cursor = field_->textCursor();
    writing_ = true;
    controller_->edit({field_->toPlainText(), {cursor.anchor(), cursor.position()}});
    writing_ = false;
    // A formatter may have changed or refused the edit: the field shows what was kept.
    show();
}

void PlainTextBinding::fieldMoved() {
    // While the texts differ, the caret's positions belong to a text the controller does not have
    // yet; fieldEdited brings over both together.
    if (writing_ || field_->toPlainText() != controller_->text()) return;
    const QTextCursor cursor = field_->textCursor();
    writing_ = true;
    controller_->setSelection({cursor.anchor(), cursor.position()});
    writing_ = false;
}

}  // namespace velto
