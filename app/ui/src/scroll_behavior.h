#pragma once
// On a desktop a scrollable list must show where it is: AppScrollBehavior, which the app's root
// installs once, gives every scroll area the kit's scroll bars, shown whenever there is
// something to scroll, except where a bar would be in the way: inside popup and floating menus,
// inside calendars, and under a NoScrollbars marker. NoScrollbarBehavior takes the bars off one
// scroll area. FullScreen counts the screens that want the whole window; the home shell hides
// its bottom bar while it is above 0.
#include "toolkit_core/src/listenable.h"
#include <QObject>
#include <QWidget>

class QAbstractScrollArea;

namespace velto {

class AppScrollBehavior : public QObject {
    Q_OBJECT
public:
    // Vertical bars: 8 thick with round ends, with 2 units between bar and content; horizontal: 4.
    static constexpr int verticalThickness = 8;
    static constexpr int horizontalThickness = 4;
    static constexpr int gap = 2;

    // Watches every scroll area of the app from now on.
    static void install();
    static bool isInstalled();
    // Whether no scroll bar may be drawn at the widget.
    static bool barless(const QWidget* context);
    // Gives the scroll area the kit's bars, or none where it is barless.
    static void apply(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lists below this marker show no scroll bars.
class NoScrollbars : public QWidget {
    Q_OBJECT
public:
    explicit NoScrollbars(QWidget* child, QWidget* parent = nullptr);
};

class NoScrollbarBehavior {
public:
    static void apply(QAbstractScrollArea* area);
};

class FullScreen {
public:
    static ValueNotifier<int>& holds();
    static void hold();
    // Never below 0: a release without a hold does nothing.
    static void release();
};

}  // namespace velto
