#pragma once
// How the media editor shows a time on its page: minutes, ":", seconds with one decimal padded
// to four characters ("1:05.4"); below 0 counts as 0.
#include <QString>

namespace velto {

QString editClock(double seconds);

}  // namespace velto
