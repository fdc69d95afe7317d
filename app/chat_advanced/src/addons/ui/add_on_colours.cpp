/*
 * Gives menu rows fixed tints that do not follow the theme; QColor takes red, green and blue from
 * each number and makes the colour opaque.
 */
#include "chat_advanced/src/addons/ui/add_on_colours.h"

namespace velto::addOnColours {

QColor takePhoto() { return QColor(0xFF1E88E5); }
QColor recordVideo() { return QColor(0xFFE53935); }
QColor photos() { return QColor(0xFF43A047); }
QColor video() { return QColor(0xFFFB8C00); }
QColor audioFile() { return QColor(0xFF8E24AA); }
QColor document() { return QColor(0xFF3949AB); }
QColor anyFile() { return QColor(0xFF546E7A); }
QColor videoNote() { return QColor(0xFFD81B60); }
QColor post() { return QColor(0xFFB0279E); }

}  // namespace velto::addOnColours
