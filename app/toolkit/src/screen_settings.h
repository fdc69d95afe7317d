#pragma once
// The settings of the screen that a subtree inherits: the text scale, whether times use the
// 24-hour clock, and the insets of system bars. The text size wraps every page in one.
#include <QMargins>
#include <QWidget>

namespace velto {

struct ScreenSettings {
    double textScale = 1.0;
    bool use24HourClock = false;
    QMargins insets;

    // The settings in effect at the widget: the nearest provided, else the app's.
    static ScreenSettings of(const QWidget* context);
    static void provide(QWidget* widget, const ScreenSettings& settings);
    static void setApp(const ScreenSettings& settings);
    static ScreenSettings app();
};

}  // namespace velto
