#pragma once
// What the text tools ask of a text field widget, one-line (QLineEdit) or multi-line
// (QPlainTextEdit): its text, selection and read-only state, and, once it is laid out, the
// caret's rectangle at a position and the position under a point, both in screen coordinates.
#include "toolkit/src/text_controller.h"
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

namespace velto::TextFieldAccess {

// The field the widget is, or the first one below it (depth first, in child order); null when none.
QWidget* fieldIn(QWidget* widget);
// The field that holds the keyboard focus, or that the focused widget sits in; null when none.
QWidget* focusedField();

bool isReadOnly(const QWidget* field);
QString text(const QWidget* field);
TextSelection selection(const QWidget* field);
void select(QWidget* field, TextSelection selection);
// Replaces the field's text and selection, as an edit of the member's; a read-only field is
// left alone.
void setValue(QWidget* field, const TextValue& value);

// Laid out and shown: the layout questions below have answers.
bool isLaidOut(const QWidget* field);
// The caret's rectangle at the position, in screen coordinates (multi-line fields only).
std::optional<QRect> caretRect(const QWidget* field, int position);
// The text position nearest the screen point.
std::optional<int> positionAt(const QWidget* field, QPoint global);
// The height of one line of the field's text.
double lineHeight(const QWidget* field);
// The word around a text position, as the field's own layout cuts words.
TextSelection wordAt(const QWidget* field, int position);

}  // namespace velto::TextFieldAccess
