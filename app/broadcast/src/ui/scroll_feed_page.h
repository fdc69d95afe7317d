#pragma once
// One screen of the scroll feed: a post's pictures and videos, its colour palette or its words
// in large type over a wash of the sender's colour, with the sender at the top and the words,
// reactions and round side buttons at the bottom. An unseen post that is not the current one is
// covered. Only the current page's current video holds a player. The page keeps a newer copy
// of its post that the reactions row hands back, until its entry brings a new copy.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/scroll_feed_entry.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace velto {

class BroadcastReactionsRow;
class InlineVideo;
class PagerArrows;

class ScrollFeedPage : public QWidget {
    Q_OBJECT
public:
    ScrollFeedPage(FeedEntry entry, bool active, ScrollFeedServices services, QWidget* parent = nullptr);

    // The post shown: the newer copy when it is of this entry's post, else the entry's.
    const Broadcast& post() const { return shown_->post(); }
    const FeedEntry& entry() const { return shown_->entry(); }
    bool isActive() const { return active_; }
    bool unseen() const;
    bool covered() const { return unseen() && !active_; }
    bool mine() const;
    int pictureIndex() const { return pictureIndex_; }
    PagerArrows* media() const { return media_; }
    // The player of the current video, while there is one.
    InlineVideo* video() const;

    // A new entry of the same post; a different copy of the post drops the newer one.
    void setEntry(FeedEntry entry);
    void setActive(bool active);
    // Left and Right between the post's media.
    void stepMedia(int by);

    void openPost();
    // Shows a newer copy of the post, as a change made from the page hands it back.
    void shownCopy(const Broadcast& post) { shown_->takeCopy(post); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rebuildBottom();
    void place();
    QColor colour() const;
    QWidget* background();
    QWidget* pictures();
    QWidget* mediaItem(int index, QWidget* parent);
    QWidget* bigWords();
    QWidget* paletteCard();
    QWidget* senderRow();
    QWidget* words(bool visual, QWidget* parent);
    void updateCounter();
    void pictureMoved(int index);
    void announceName();

    ScrollFeedShown* shown_;
    QColor builtColour_;  // the author's colour the page was last built in
    bool active_;
    ScrollFeedServices services_;
    int pictureIndex_ = 0;
    QWidget* background_ = nullptr;
    QWidget* top_ = nullptr;
    QLabel* counter_ = nullptr;
    QWidget* bottom_ = nullptr;
    PagerArrows* media_ = nullptr;
    BroadcastReactionsRow* reactions_ = nullptr;
};

}  // namespace velto
