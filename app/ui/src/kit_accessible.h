#pragma once
// How a screen reader (and the real program's end-to-end tests) meets the kit's own tappable
// widgets. Qt announces a plain QWidget as a nameless filler with nothing to press; a widget
// marked here is announced as a push button under its accessible name, and its press action
// taps it in the middle, as a member's click would.
// A page frame is announced busy while it loads, and a list's holder until its first rows are
// in, so a screen reader (and the tests) can tell when what is in front is ready.
class QWidget;

namespace velto::KitAccessible {

// Whether the parts inside a button are announced on their own: hidden for a button whose
// label is its name, shown for a header that also holds a status line.
enum class Inside { hidden, shown };

// Puts the kit's accessibility in place of Qt's, for the program's whole life; marking a button
// does it too.
void install();

// Call before the widget is shown; an inactive button is announced as unavailable and its
// press does nothing.
void markButton(QWidget* widget, bool active = true, Inside inside = Inside::hidden);

// A painted picture (a chart, a drawing) is announced as a picture under its accessible name,
// not as a nameless filler. Call before the widget is shown.
void markPicture(QWidget* widget);

// A container of related controls (a card of one thing) is announced as a group under its
// accessible name. Call before the widget is shown.
void markGroup(QWidget* widget);

// A holder of rows that come in later (a list with its empty state) is announced busy while
// `busy`, and ready after; a change is told to screen readers as the page frame's is. Its role
// stays Qt's plain one; not for a control with an interface of its own (a list view itself).
void markBusy(QWidget* widget, bool busy);

}  // namespace velto::KitAccessible
