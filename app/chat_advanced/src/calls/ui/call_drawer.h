#pragma once
// The call controls' drawer over video: the controls tuck into their handle after a while
// untouched and come out on a tap of their picture or the handle, flying along curves on the
// project clock. The call controls own it; the page tells it when the video comes and goes.
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QPointF>
#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class CallDrawerHandle;
class DrawerFlight;
class VeltoCalls;
struct CallState;

// Whether the phase has the call controls (the drawer's or the page's own).
bool callControlsShown(const CallState& state);

// Where a control of the drawer stands as it flies into the handle: its offset from its place,
// its scale, its turn (radians) and its opacity. `index` counts the controls in display order,
// `value` runs from 0 (out) to 1 (tucked), `toHandle` goes from the control's centre to the
// handle's.
struct DrawerPose {
    QPointF offset;
    double scale = 1;
    double turn = 0;
    double opacity = 1;
};
DrawerPose drawerPose(int index, double value, QPointF toHandle);
// The handle's scale as the controls arrive or leave.
double handleSwell(double value);

// The rounded box the call controls stand in.
class ControlsBox : public QWidget {
public:
    // Its corners, and those of its picture while the controls fly to the drawer.
    static constexpr double cornerRadius = 24;

    using QWidget::QWidget;
    // Over their picture the box darkens it; otherwise it lightens the black page.
    void setOverVideo(bool over);
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool overVideo_ = false;
};

class CallDrawer : public QObject {
    Q_OBJECT
public:
    // Over video the controls tuck away after this long untouched.
    static constexpr std::chrono::seconds keepOpenFor{5};
    static constexpr std::chrono::milliseconds flight{900};

    // `controls` is the controls' holder, which takes touches only while they are fully out;
    // `box` the box they stand in and `handle` the pill under them.
    CallDrawer(VeltoCalls& calls, QWidget* page, QWidget* controls, ControlsBox* box, CallDrawerHandle* handle);

    // 0 with the controls out, 1 tucked into the handle.
    double value() const { return value_; }
    bool tucked() const { return tucked_; }
    bool overVideo() const { return overVideo_; }
    // The controls in display order, which is the order they leave in.
    void setOrder(std::vector<QWidget*> order) { order_ = std::move(order); }
    // Over video the controls fly into the handle (already there when the page opens over
    // video); without it they are out for good, at once.
    void followVideo(bool overVideo, bool pageOpened);
    // The compact and the screen-share forms put the drawer away.
    void setInPage(bool inPage) { inPage_ = inPage; }
    // Lays the flight and the real controls where the drawer's value has them.
    void moved();
    void toggle();
    void tuck(bool animated = true);
    void untuck();
    // The controls stay out for their time again.
    void keepOpen();
    // Runs a sheet of the page with the controls held out until it closes.
    QCoro::Task<> withControlsOut(QCoro::Task<> sheet);

signals:
    // The member tucked or untucked the controls: the page draws itself again.
    void turned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the drawer's animation towards `target` on the project clock.
    void animate(double target);

    VeltoCalls& calls_;
    QWidget* page_;
    QWidget* controls_;
    CallDrawerHandle* handle_;
    std::vector<QWidget*> order_;
    DrawerFlight* flight_ = nullptr;
    bool tucked_ = false;
    bool overVideo_ = false;
    bool sheetOpen_ = false;
    bool inPage_ = true;
    double value_ = 0;
    double target_ = 0;
    double from_ = 0;
    qint64 movedAt_ = 0;
    Timer tick_;
    Timer keepOpen_;
};

}  // namespace velto
