#pragma once
// Text that another member, the service or a file chose (a name, a post, a file name) is shown
// literally. QLabel and Qt's tooltips read anything that looks like markup as rich text, which
// would let such text load local files into the picture, draw over the page or hide a link, so
// the kit's labels are plain text (TextStyle::applyTo sets it on a label that has not chosen)
// and a page that shows rich text of its own says so with showRichText and puts every outside
// piece in through escaped().
//
//     showRichText(label, "<b>" + escaped(name) + "</b> wants to be your friend");
//     auto* line = new QLabel(outsideRun(name) + " wants to send you a file", box);
#include <QString>

class QLabel;

namespace velto {

// Outside text as a run inside a sentence of the suite's own: control characters (NUL, line
// breaks, escapes) are dropped, a lone surrogate becomes U+FFFD, and text that changes the
// direction of writing (right-to-left letters, bidirectional overrides such as U+202E) is
// isolated between U+2068 and U+2069 so that it cannot turn the words around it.
QString outsideRun(const QString& text);

// An outside piece for the suite's own rich text: outsideRun, then escaped so that it shows
// with its tags.
QString escaped(const QString& text);

// Makes the label show the suite's own rich text (emphasis, colour, its own links).
void showRichText(QLabel* label, const QString& html);

// The text for QToolTip::showText that shows the given text literally; the same text when it
// does not look like markup.
QString plainToolTip(const QString& text);

// Makes every widget's tooltip show literally, for the whole application: Qt shows a tooltip
// as rich text when it looks like markup. The tooltip text itself stays as given, which is
// what screen readers read. Once; later calls do nothing.
void installPlainToolTips();

}  // namespace velto
