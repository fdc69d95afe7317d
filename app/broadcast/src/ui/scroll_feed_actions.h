#pragma once
// The round side buttons of a scroll feed page: for one's own post who saw it, its replies and
// the owner's menu; for another's the reply, the post itself, the chat with its sender and the
// More menu (save, report). What they open belongs to the page.
#include "broadcast/src/ui/scroll_feed_entry.h"

#include <QWidget>

namespace velto {

class ScrollFeedActions : public QWidget {
public:
    // What the buttons read of the page they stand on, and what they ask of it.
    class Page {
    public:
        // The page itself: it owns the buttons' work and what they open stands over it.
        virtual QWidget* widget() = 0;
        virtual const Broadcast& post() const = 0;
        virtual const FeedEntry& entry() const = 0;
        virtual bool mine() const = 0;
        virtual void openPost() = 0;
        virtual void shownCopy(const Broadcast& post) = 0;

    protected:
        ~Page() = default;
    };

    ScrollFeedActions(Page& page, ScrollFeedServices services, QWidget* parent);

private:
    void openTheirMenu(QWidget* anchor);

    Page& page_;
    ScrollFeedServices services_;
};

}  // namespace velto
