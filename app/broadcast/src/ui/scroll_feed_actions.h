#pragma once
// The round side buttons of a scroll feed page: for one's own post who saw it, its replies and
// the owner's menu; for another's the reply, the post itself, the chat with its sender and the
// More menu (save, report). What they open belongs to the page.
#include "broadcast/src/ui/scroll_feed_page.h"

#include <QWidget>

namespace velto {

class ScrollFeedActions : public QWidget {
public:
    ScrollFeedActions(ScrollFeedPage& page, ScrollFeedServices services, QWidget* parent);

private:
    void openTheirMenu(QWidget* anchor);

    ScrollFeedPage& page_;
    ScrollFeedServices services_;
};

}  // namespace velto
