#pragma once
// The Posts tab's feed: one post per screen in a vertical pager, newest first, each post once.
// It decides which post is current and keeps it on screen when posts arrive above it; a post
// that stays current for 600 ms is reported viewed, at most once for the life of the feed, so
// flicking through posts reports none of those passed by. The posts page gives it new entries
// on every change; with none it shows the loading state, its owner's error or the empty text.
#include "broadcast/src/ui/scroll_feed_page.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedLayout;

namespace velto {

class LinearProgress;
class VerticalPager;

// Each post once, its first entry (and name) winning, newest first; no creation time is oldest.
QList<FeedEntry> orderedFeedEntries(const QList<FeedEntry>& entries);

struct ScrollFeedInput {
    QList<FeedEntry> entries;
    // Pull-to-refresh and F5.
    std::function<QCoro::Task<>()> refresh;
    QString emptyText;
    bool loading = false;
    std::optional<QString> error;
};

class BroadcastScrollFeed : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kViewRest{600};
    static inline const QString kLoadingText = QStringLiteral("Loading posts…");

    explicit BroadcastScrollFeed(ScrollFeedInput input, QWidget* parent = nullptr);
    BroadcastScrollFeed(ScrollFeedInput input, ScrollFeedServices services, QWidget* parent = nullptr);

    // The owner's redraw: new entries and states; the current post and the posts reported stay.
    void setInput(ScrollFeedInput input);

    const QList<FeedEntry>& entries() const { return ordered_; }
    int index() const { return index_; }
    std::optional<qint64> currentId() const { return currentId_; }
    const QSet<qint64>& viewedIds() const { return viewedIds_; }
    VerticalPager* pager() const { return pager_; }
    // The page at a position while it is built.
    ScrollFeedPage* pageAt(int index) const;
    // The text of the empty feed; empty while there are posts.
    QString emptyWords() const;
    bool showsProgress() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void shown(int index);
    void markActive();
    void refresh();

    ScrollFeedInput input_;
    ScrollFeedServices services_;
    QList<FeedEntry> ordered_;
    int index_ = 0;
    std::optional<qint64> currentId_;
    QSet<qint64> viewedIds_;
    Timer viewTimer_;
    QStackedLayout* stack_;
    VerticalPager* empty_;
    QLabel* emptyText_;
    VerticalPager* pager_;
    LinearProgress* progress_;
};

}  // namespace velto
