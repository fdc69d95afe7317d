/*
 * Turns trackpad gestures into caret moves, selections and edits of a TextController's value. Each
 * write goes through mine(), which raises own_ so that guard(), run on the controller's changed
 * signal, can tell it from a change made elsewhere. last_ holds the value last seen and is what
 * guard() compares with and restores. While anchor_ is set, moveTo() stretches a selection from it
 * instead of placing a bare caret. goalX_ remembers the column across line moves, and moves by
 * character forget it.
 */
#include "ui/src/text/trackpad_editor.h"
#include "ui/src/text/graphemes.h"
#include "ui/src/text/text_field_access.h"
#include <QWidget>
#include <cmath>

namespace velto {

namespace {
// An end equal to the text's size is valid: it is the caret after the last character. Negative
// ends are not.
bool isValid(const TextSelection& s, const QString& text) {
    return s.base >= 0 && s.extent >= 0 && s.base <= text.size() && s.extent <= text.size();
}
}  // namespace

TrackpadEditor::TrackpadEditor(TextController* controller, QWidget* field, QObject* parent)
    : QObject(parent), controller_(controller), field_(field), last_(controller->value()) {
    connect(controller_, &TextController::changed, this, &TrackpadEditor::guard);
}

// The caret is the selection's moving end, extent, which may lie before base. An invalid selection
// counts as a caret at the end of the text.
int TrackpadEditor::caret() const {
    const TextValue v = controller_->value();
    const int length = int(v.text.size());
    return isValid(v.selection, v.text) ? qBound(0, v.selection.extent, length) : length;
}

QString TrackpadEditor::selected() const {
    const TextValue v = controller_->value();
    if (!isValid(v.selection, v.text) || v.selection.isCollapsed()) return {};
    return v.text.mid(v.selection.start(), v.selection.end() - v.selection.start());
}

// A changed text is accepted together with its selection and becomes the new last_. With the text
// unchanged, a different selection is either accepted, if acceptsOutsideSelection says so, or
// replaced by the one in last_. Putting it back goes through mine(), so that write does not bring
// guard() back in here.
void TrackpadEditor::guard() {
    if (own_) return;
    const TextValue now = controller_->value();
    if (last_ && last_->text == now.text && isValid(last_->selection, last_->text)) {
        if (last_->selection == now.selection) return;
        if (acceptsOutsideSelection && acceptsOutsideSelection()) {
            last_ = now;
            goalX_.reset();
            emit redraw();
            return;
        }
        const TextSelection keep = last_->selection;
        mine([&] { controller_->setSelection(keep); });
        return;
    }
    last_ = now;
}

void TrackpadEditor::mine(const std::function<void()>& write) {
    // Lowers the flag on leaving the block, even when the write throws; otherwise guard() would
    // ignore all later changes.
    struct Own {
        bool& flag;
        explicit Own(bool& f) : flag(f) { flag = true; }
        ~Own() { flag = false; }
    };
    {
        Own own(own_);
        write();
    }
    // guard() returned early during the write, so the new value has to be recorded here; a stale
    // last_ would undo this move at the next outside change.
    last_ = controller_->value();
}

// Clamps the position, so callers may step past either end: left from 0 asks for -1 and stays at
// 0. With the anchor at 5, moving to 2 gives base 5 and extent 2, a selection that runs backwards.
// goalX_ is left alone, as line moves also end here.
void TrackpadEditor::moveTo(int position) {
    const int p = qBound(0, position, int(controller_->text().size()));
    const TextSelection next = anchor_ ? TextSelection{*anchor_, p} : TextSelection::collapsed(p);
    mine([&] { controller_->setSelection(next); });
    emit redraw();
}

void TrackpadEditor::drag(double dx, double dy) {
    // A quick finger moves the caret further per pixel, so long texts can be crossed.
    const double gain = std::abs(dx) > 14 ? 3 : std::abs(dx) > 6 ? 1.8 : 1;
    restX_ += dx * gain;
    restY_ += dy;
    int c = caret();
    // Only whole characters are used up and the rest is kept, so a slow drag still adds up. A dx
    // of 8 counts as 14.4, which moves one character and leaves 5.4; a following dx of 4 makes
    // 9.4, one more character with 0.4 left. Truncation treats left and right alike.
    const int characters = int(std::trunc(restX_ / pixelsPerCharacter));
    if (characters != 0) {
        restX_ -= characters * pixelsPerCharacter;
        goalX_.reset();
        c += characters;
    }
    const int lines = int(std::trunc(restY_ / pixelsPerLine));
    if (lines != 0) {
        restY_ -= lines * pixelsPerLine;
        c = qBound(0, lineFrom(c, lines), int(controller_->text().size()));
    }
    if (characters == 0 && lines == 0) return;
    if (focusIfNeeded) focusIfNeeded();
    moveTo(c);
}

void TrackpadEditor::step(Arrow arrow) {
    int position = caret();
    switch (arrow) {
    case Arrow::left:
    case Arrow::right:
        position += arrow == Arrow::left ? -1 : 1;
        goalX_.reset();
        break;
    case Arrow::up:
    case Arrow::down:
        position = lineFrom(position, arrow == Arrow::up ? -1 : 1);
        break;
    }
    if (focusIfNeeded) focusIfNeeded();
    moveTo(position);
}

// Aims at a point the given number of lines away, at the remembered x, and asks the field which
// position is nearest. Keeping goalX_ lets the caret pass a short line and return to its old
// column on a longer one.
int TrackpadEditor::lineFrom(int position, int lines) {
    const int length = int(controller_->text().size());
    const std::optional<QRect> at = TextFieldAccess::caretRect(field_, position);
    if (!at) return textLineFrom(position, lines);
    const double x = goalX_.value_or(at->center().x());
    goalX_ = x;
    const double lineHeight = TextFieldAccess::lineHeight(field_);
    const QPoint target(qRound(x), qRound(at->center().y() + lines * lineHeight));
    const std::optional<int> q = TextFieldAccess::positionAt(field_, target);
    const std::optional<QRect> there = q ? TextFieldAccess::caretRect(field_, *q) : std::nullopt;
    if (there && std::abs(there->center().y() - at->center().y()) >= lineHeight / 2) return *q;
    return lines < 0 ? 0 : length;
}

int TrackpadEditor::textLineFrom(int position, int lines) const {
    const QString text = controller_->text();
    int p = qBound(0, position, int(text.size()));
    for (int i = 0; i < std::abs(lines); ++i) {
        const int lineStart = int(text.lastIndexOf('\n', p - 1)) + 1;
        const int column = p - lineStart;
        if (lines < 0) {
            if (lineStart == 0) return 0;
            const int previousStart = int(text.lastIndexOf('\n', lineStart - 2)) + 1;
            p = previousStart + qMin(column, lineStart - 1 - previousStart);
        } else {
            const int nextBreak = int(text.indexOf('\n', p));
            if (nextBreak < 0) return int(text.size());
            const int nextStart = nextBreak + 1;
            int nextEnd = int(text.indexOf('\n', nextStart));
            if (nextEnd < 0) nextEnd = int(text.size());
            // The column is cut to the length of the next line: in "abcd\nef", down from position
            // 3 gives 5 + min(3, 2) = 7, the end of the text.
            p = nextStart + qMin(column, nextEnd - nextStart);
        }
    }
    return p;
}

void TrackpadEditor::toggleSelect() {
    if (anchor_) {
        anchor_.reset();
    } else {
        const TextValue v = controller_->value();
        // An existing selection is carried on from its base: with base 3 and extent 8, a move to
        // 10 then selects 3 to 10. Switching the mode off only drops the anchor and leaves the
        // selection standing.
        anchor_ = isValid(v.selection, v.text) && !v.selection.isCollapsed() ? v.selection.base : caret();
    }
    if (focusIfNeeded) focusIfNeeded();
    startDrag();
    emit redraw();
}

void TrackpadEditor::cancelSelect() {
    // Has to precede moveTo(), which would otherwise keep the selection stretched from the anchor
    // instead of collapsing it.
    anchor_.reset();
    moveTo(caret());
}

void TrackpadEditor::selectAll() {
    anchor_.reset();
    const int length = int(controller_->text().size());
    mine([&] { controller_->setSelection({0, length}); });
    if (focusIfNeeded) focusIfNeeded();
    emit redraw();
}

// Replaces the selected range, or works at the end of the text when the selection is invalid.
// Typing "xy" over the "b" of "abc" gives "axyc" with the caret at 1 + 2 = 3. Without typed text a
// range is deleted whole, and a bare caret first widens its range back by one grapheme.
bool TrackpadEditor::type(const std::optional<QString>& typed) {
    const TextValue v = controller_->value();
    const int length = int(v.text.size());
    int start = length, end = length;
    if (isValid(v.selection, v.text)) {
        start = v.selection.start();
        end = v.selection.end();
    }
    if (!typed && start == end) {
        if (start == 0) return false;
        start = graphemes::previousBoundary(v.text, start);
    }
    const QString insert = typed.value_or(QString());
    const QString text = v.text.left(start) + insert + v.text.mid(end);
    // The anchor is a position in the old text and may mean nothing in the new one.
    anchor_.reset();
    mine([&] { controller_->setValue({text, TextSelection::collapsed(start + int(insert.size()))}); });
    if (focusIfNeeded) focusIfNeeded();
    emit redraw();
    return true;
}

// A bare caret removes nothing here, unlike in type(). The anchor, the focus and the redraw signal
// are left to the caller.
void TrackpadEditor::cutSelection() {
    const TextValue v = controller_->value();
    if (!isValid(v.selection, v.text)) return;
    const int start = v.selection.start(), end = v.selection.end();
    mine([&] { controller_->setValue({v.text.left(start) + v.text.mid(end), TextSelection::collapsed(start)}); });
}

}  // namespace velto
