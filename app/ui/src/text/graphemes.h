#pragma once
// User-perceived characters (extended grapheme clusters) of a text, so that a delete, a count
// or a split never breaks a family emoji, a flag or a skin-tone pair.
#include <QString>
#include <QStringList>

namespace velto::graphemes {

// How many user-perceived characters the text holds.
int count(const QString& text);
// The start of the user-perceived character that ends at `position` (0 stays 0).
int previousBoundary(const QString& text, int position);
// The text cut into user-perceived characters, in order.
QStringList split(const QString& text);

}  // namespace velto::graphemes
