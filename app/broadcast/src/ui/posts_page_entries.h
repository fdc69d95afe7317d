#pragma once
// What the Posts tab shows: the filters a member has switched on, how a tap changes them, and
// the feed entries they make from the posts service, the friends list and the nearby posts
// (unseen groups first, then newest first), with the feed's loading flag, error and empty text.
#include "broadcast/src/ui/scroll_feed_page.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace velto {

class Broadcasts;
class NearbyBroadcasts;
class VeltoZavevid;

enum class PostsFilter { yours, yoursActive, zavevid, zavevidOfZavevid, all, palettes };

// The filters shown, with the rules that keep them apart: at most one of Mine and Mine (active),
// and Colour palettes alone.
class PostsFilters {
public:
    PostsFilters() = default;
    explicit PostsFilters(QSet<PostsFilter> shown) : shown_(std::move(shown)) {}
    // Mine, Zavevid and Zavevid of friends: the filters of a first look.
    static PostsFilters initial();

    bool has(PostsFilter filter) const { return shown_.contains(filter); }
    bool isEmpty() const { return shown_.isEmpty(); }
    const QSet<PostsFilter>& shown() const { return shown_; }

    void toggle(PostsFilter filter, bool on);
    // The Mine chip: off, then Mine, then Mine (active), then off again.
    void stepMine();
    // "Mine (active)" while it is shown, else "Mine".
    QString mineLabel() const;

private:
    QSet<PostsFilter> shown_;
};

struct PostsFeed {
    QList<FeedEntry> entries;
    bool loading = false;
    std::optional<QString> error;
    QString emptyText;
};

struct PostsSources {
    const Broadcasts& posts;
    const VeltoZavevid& friends;
    const NearbyBroadcasts& nearby;
    qint64 me = 0;  // 0 while nobody is signed in
    Timestamp now;
};

PostsFeed postsFeed(const PostsFilters& filters, const PostsSources& sources);

}  // namespace velto
