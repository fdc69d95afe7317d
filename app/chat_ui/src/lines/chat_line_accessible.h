#pragma once
// What a screen reader finds in the line list: the view is a list whose items are the rows on
// screen, each read as its spoken text (who, what, when, how far it got), with the row's tap
// and its menu as actions, and the buttons of a transcript's status line as the row's own
// buttons. The rows are painted, so without this the list reads as empty.

namespace velto {

// Registers the accessibility of line views once; every line view calls it.
void installLineViewAccessibility();

}  // namespace velto
