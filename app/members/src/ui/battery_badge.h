#pragma once
// The battery pill on a member's picture: the level's icon in its colour (red to 15 %, orange
// to 30 %, else green), the percent unless compact, and a lightning mark while charging.
#include "members/src/member_batteries.h"

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QString>

namespace velto {

struct Theme;

namespace battery_badge {

QColor colourOf(int percent);
QSizeF sizeOf(const MemberBattery& battery, bool compact);
void paint(QPainter& painter, QPointF topLeft, const MemberBattery& battery, bool compact, const Theme& theme);
// "Battery 40%", with ", charging" while charging.
QString label(const MemberBattery& battery);

}  // namespace battery_badge
}  // namespace velto
