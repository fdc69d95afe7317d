#pragma once
// The tints of the chat add-ons' menu rows that have a colour of their own: the ways to attach
// something, the video note and a post. Rows that share a kit action's meaning take that
// action's colour from FixedRoles instead.
#include <QColor>

namespace velto::addOnColours {

QColor takePhoto();
QColor recordVideo();
QColor photos();
QColor video();
QColor audioFile();
QColor document();
QColor anyFile();
QColor videoNote();
QColor post();

}  // namespace velto::addOnColours
