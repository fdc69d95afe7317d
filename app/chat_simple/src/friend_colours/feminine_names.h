#pragma once
// The built-in feminine first names and the test on a member's name that the friend colours
// use to pick the colour group of a new friend.
#include <QSet>
#include <QString>

namespace velto {

const QSet<QString>& feminineFirstNames();
// Whether the first word of the name (cut at blanks, commas and full stops), lower-cased and
// with accented letters folded, is a known feminine first name.
bool isFeminineName(const QString& name);

}  // namespace velto
