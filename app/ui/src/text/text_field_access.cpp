/*
 * Gives one-line and multi-line Qt fields a common set of functions for text, selection, geometry
 * and words. Each function finds out the field's class by a cast at the call and keeps no state.
 * Positions are offsets into the field's plain text, and points and rectangles passed in or out
 * are in screen coordinates.
 */
#include "ui/src/text/text_field_access.h"
#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>

namespace velto::TextFieldAccess {

namespace {
const QLineEdit* line(const QWidget* w) { return qobject_cast<const QLineEdit*>(w); }
const QPlainTextEdit* plain(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w); }
bool isField(const QWidget* w) { return line(w) || plain(w); }
}  // namespace

// Searches depth first in child order, beginning with the widget itself, and stops at the first
// field.
QWidget* fieldIn(QWidget* widget) {
    if (!widget || isField(widget)) return widget;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (QWidget* found = w ? fieldIn(w) : nullptr) return found;
    }
    return nullptr;
}

QWidget* focusedField() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (isField(w)) return w;
    return nullptr;
}

bool isReadOnly(const QWidget* field) {
    if (auto* l = line(field)) return l->isReadOnly();
    if (auto* p = plain(field)) return p->isReadOnly();
    // Other widgets, and null, count as read-only, so setValue leaves them alone.
    return true;
}

QString text(const QWidget* field) {
    if (auto* l = line(field)) return l->text();
    if (auto* p = plain(field)) return p->toPlainText();
    return {};
}

TextSelection selection(const QWidget* field) {
    if (auto* l = line(field)) {
        if (!l->hasSelectedText()) return TextSelection::collapsed(l->cursorPosition());
        const int start = l->selectionStart(), end = l->selectionEnd();
        // QLineEdit gives a selection's start and end but not its direction; a cursor at the start
        // means it was drawn backwards. With 2 to 5 selected and the cursor at 2, the result is
        // base 5, extent 2.
        return l->cursorPosition() == start ? TextSelection{end, start} : TextSelection{start, end};
    }
    if (auto* p = plain(field)) {
        const QTextCursor c = p->textCursor();
        return {c.anchor(), c.position()};
    }
    return {};
}

void select(QWidget* field, TextSelection s) {
    if (auto* l = qobject_cast<QLineEdit*>(field)) {
        if (s.isCollapsed()) l->setCursorPosition(s.extent);
        else l->setSelection(s.base, s.extent - s.base);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(field)) {
        QTextCursor c = p->textCursor();
        c.setPosition(s.base);
        c.setPosition(s.extent, QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void setValue(QWidget* field, const TextValue& value) {
    if (isReadOnly(field)) return;  // what the member may only read stays as it is
    if (auto* l = qobject_cast<QLineEdit*>(field)) {
        l->setText(value.text);
        // As the member's edit, so a controller bound to the field takes it over.
        emit l->textEdited(value.text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(field)) {
        // Replacing the text through a cursor keeps the undo history, which setPlainText would
        // clear.
        QTextCursor c = p->textCursor();
        c.select(QTextCursor::Document);
        c.insertText(value.text);
    }
    // Comes last, since writing the text moves the caret and the new positions count in the new
    // text.
    select(field, value.selection);
}

// A one-line field is never laid out in this sense, so caretRect gives none for it.
bool isLaidOut(const QWidget* field) { return field && field->isVisible() && plain(field) && field->width() > 0; }

std::optional<QRect> caretRect(const QWidget* field, int position) {
    auto* p = plain(field);
    if (!p || !isLaidOut(field)) return std::nullopt;
    QTextCursor c(p->document());
    // The character count includes the closing paragraph mark: "abc" counts 4, so the last caret
    // position is 3.
    c.setPosition(qBound(0, position, p->document()->characterCount() - 1));
    const QRect local = p->cursorRect(c);
    return QRect(p->viewport()->mapToGlobal(local.topLeft()), local.size());
}

std::optional<int> positionAt(const QWidget* field, QPoint global) {
    // Both lookups expect local coordinates: the viewport's for a multi-line field, the widget's
    // own for a one-line field.
    if (auto* p = plain(field)) return p->cursorForPosition(p->viewport()->mapFromGlobal(global)).position();
    if (auto* l = line(field)) return const_cast<QLineEdit*>(l)->cursorPositionAt(l->mapFromGlobal(global));
    return std::nullopt;
}

double lineHeight(const QWidget* field) { return field ? QFontMetricsF(field->font()).lineSpacing() : 0; }

TextSelection wordAt(const QWidget* field, int position) {
    // The stretch between two word boundaries that holds the position (the last one at the end):
    // a word, or a run of white space or punctuation.
    const QString all = text(field);
    position = qBound(0, position, int(all.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, all);
    int start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // In "hi there" the boundaries are 2, 3 and 8. Position 1 gives 0 to 2, position 2 the
        // space from 2 to 3, and position 8, the end of the text, still gives 3 to 8.
        if (end > position || end == all.size()) return {start, int(end)};
        start = int(end);
    }
    // Reached for empty text, which has no further boundary.
    return TextSelection::collapsed(position);
}

}  // namespace velto::TextFieldAccess
