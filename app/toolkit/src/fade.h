#pragma once
// A widget fading in or out on the project clock, on an ease-out-cubic curve: menus and sheets
// appear and go this way. With animations off nothing fades.
#include <QWidget>
#include <chrono>

namespace velto {

namespace fade {

// The ease-out-cubic curve at `t` from 0 to 1.
double easeOutCubic(double t);

// Fades the widget in from transparent; it takes input at once.
void in(QWidget* widget, std::chrono::milliseconds duration);
// Fades a picture of the widget out where it stands, above its siblings, while the widget
// itself goes at once (hidden, its focus passed on as usual).
void outPicture(QWidget* widget, std::chrono::milliseconds duration);

// The opacity the widget is drawn with now: 1 unless it is fading.
double opacityOf(const QWidget* widget);

}  // namespace fade

}  // namespace velto
