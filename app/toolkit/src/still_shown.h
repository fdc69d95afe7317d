#pragma once
// Answers "is this page still shown" after a wait: taken before a co_await, it is false once the
// widget is gone or its route was popped in the meantime.
//
//     StillShown shown(this);
//     auto list = co_await service.load();
//     if (!shown) co_return;
#include "toolkit/src/navigator.h"
#include <QPointer>

namespace velto {

class StillShown {
public:
    explicit StillShown(QWidget* widget)
        : widget_(widget), route_(Navigator::of(widget) ? Navigator::of(widget)->routeOf(widget) : nullptr),
          hadRoute_(route_ != nullptr) {}

    bool isShown() const { return widget_ && (!hadRoute_ || (route_ && route_->isActive())); }
    explicit operator bool() const { return isShown(); }

private:
    QPointer<QWidget> widget_;
    QPointer<Route> route_;
    bool hadRoute_;
};

}  // namespace velto
