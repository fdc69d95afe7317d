#pragma once
// The round side buttons of a scroll feed page: for one's own post who saw it, its replies and
// the owner's menu; for another's the reply, the post itself, the chat with its sender and the
// More menu (save, report).
#include "broadcast/src/ui/scroll_feed_entry.h"

#include <QWidget>

namespace velto {

class ScrollFeedActions : public QWidget {
    Q_OBJECT
public:
    // `page` is the page the buttons stand on: it owns their work, and what they open stands
    // over it. `mine`: the post is the member's own.
    ScrollFeedActions(ScrollFeedShown& shown, bool mine, QWidget* page, ScrollFeedServices services, QWidget* parent);

signals:
    // The post itself, with its replies and reactions.
    void openAsked();

private:
    void openTheirMenu(QWidget* anchor);

    ScrollFeedShown& shown_;
    QWidget* page_;
    ScrollFeedServices services_;
};

}  // namespace velto
