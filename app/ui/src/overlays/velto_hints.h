#pragma once
// The hints tour: every tooltip that shows on the calling page right now, all at once, each in a
// callout beside its control over the dimmed page; texts that find no room are numbered on
// their controls and listed at the bottom. A tap anywhere or Escape closes it. The app bar's
// "Show hints", the profile menu and the chat menu open it.
#include "ui/src/overlays/hints_layout.h"
#include <QCoro/QCoroTask>
#include <vector>

class QWidget;

namespace velto {

class VeltoHints {
public:
    // Shows the tour of the page of `context` on the root navigator; ends when it closes. With
    // no hint on the page, the banner says so instead.
    static QCoro::Task<> show(QWidget* context);
    // The hints of the page of `context`, in reading order; rectangles in the window's coordinates.
    static std::vector<Hint> find(QWidget* context);
    // Whether the tooltip's control is the front-most thing at 6 or more of 9 points spread over it.
    static bool isOnTop(QWidget* control, const QRectF& rect);
};

}  // namespace velto
