#pragma once
// The conversation page's picking of lines as the member works it: the picking bar that stands
// in for the top bar, picking every shown line, and copying or deleting the picks. The page
// keeps whether lines are picked, and which, in its state.
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class ChatPageView;

class LinePicking {
public:
    explicit LinePicking(ChatPageView& page) : page_(page) {}

    // The bar over the page while lines are picked: how many, and the three operations.
    QWidget* makeBar();
    // Picks every line the list shows now (its thread and search), notices left out.
    void pickAll();
    QCoro::Task<> copyPicked();
    QCoro::Task<> deletePicked();

private:
    ChatPageView& page_;
};

}  // namespace velto
