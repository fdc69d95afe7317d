/*
 * Turns the chosen filters and the posts at hand into one flat list of feed entries. Colour
 * palettes take a path of their own; otherwise each filter that is on adds groups of posts, the
 * groups are sorted, and their entries are strung together. Nothing is kept between calls: the
 * feed is worked out afresh from the sources and the time passed in. The filter rules live in the
 * toggling, so the feed code relies on them rather than checking them again.
 */
#include "broadcast/src/ui/posts_page_entries.h"

#include "account/src/services/member_name.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/nearby_broadcasts.h"
#include "zavevid/src/velto_zavevid.h"

#include <algorithm>

namespace velto {

namespace {

const QString kYou = QStringLiteral("You");

// Posts that stay side by side through the sort. A poster's thread makes one group, any other post
// a group of its own; the newest time stays empty when no post in it has a creation time.
struct PostGroup {
    bool unseen = false;
    std::optional<Timestamp> newest;
    QList<FeedEntry> entries;
};

QString publicName(const Broadcast& post) { return MemberName::of(post.publicNickname, post.publicPin); }

// A post without an expiry runs until it is ended. The expiry moment itself counts as over: with
// an expiry of 12:00, the post is running at 11:59 and not at 12:00.
bool stillRunning(const Broadcast& post, const Timestamp& now) {
    return !post.ended && (!post.expiresAt || now < *post.expiresAt);
}

}  // namespace

PostsFilters PostsFilters::initial() {
    // The constructor takes the set as it is, without the rules toggle applies, so a set written
    // here must already keep them.
    return PostsFilters({PostsFilter::yours, PostsFilter::zavevid, PostsFilter::zavevidOfZavevid});
}

// Switching on first clears whatever can't stand beside the new filter; switching off removes that
// filter alone. From Mine and Zavevid, turning on Mine (active) leaves Zavevid and Mine (active);
// from Colour palettes, turning on Mine leaves just Mine.
void PostsFilters::toggle(PostsFilter filter, bool on) {
    if (on && filter == PostsFilter::palettes) shown_.clear();
    if (on && filter != PostsFilter::palettes) shown_.remove(PostsFilter::palettes);
    if (on && filter == PostsFilter::yours) shown_.remove(PostsFilter::yoursActive);
    if (on && filter == PostsFilter::yoursActive) shown_.remove(PostsFilter::yours);
    if (on) shown_.insert(filter);
    else shown_.remove(filter);
}

void PostsFilters::stepMine() {
    if (has(PostsFilter::yoursActive)) toggle(PostsFilter::yoursActive, false);
    else if (has(PostsFilter::yours)) toggle(PostsFilter::yoursActive, true);
    else toggle(PostsFilter::yours, true);
}

QString PostsFilters::mineLabel() const {
    return has(PostsFilter::yoursActive) ? QStringLiteral("Mine (active)") : QStringLiteral("Mine");
}

namespace {

// Every post with a palette, under its author's name as the member knows it.
PostsFeed palettesFeed(const PostsSources& sources) {
    const Broadcasts& posts = sources.posts;
    PostsFeed feed;
    for (const Broadcast& post : posts.palettes()) {
        QString name;
        // Signed out, the member's id is 0, so the check keeps a post with user id 0 from being
        // labelled as one's own.
        if (sources.me != 0 && post.userId == sources.me) name = kYou;
        else if (sources.friends.isFriend(post.userId)) name = sources.friends.labelOf(post.userId);
        else name = publicName(post);
        feed.entries.append({post, name});
    }
    feed.loading = posts.paletteAssets().busy();
    feed.error = posts.paletteAssets().error();
    feed.emptyText = QStringLiteral("No colour palettes yet. Share one: Post, then Share palette.");
    return feed;
}

}  // namespace

PostsFeed postsFeed(const PostsFilters& filters, const PostsSources& sources) {
    const Broadcasts& posts = sources.posts;
    PostsFeed feed;
    if (filters.has(PostsFilter::palettes)) return palettesFeed(sources);

    // Other members with a post in the feed or among the saved ones, once each, in order of first
    // appearance. This is gathered even with the Zavevid filter off, because the filters below use
    // it to leave posters out.
    QList<qint64> posters;
    QSet<qint64> known;
    for (const QList<Broadcast>* list : {&posts.feed(), &posts.saved()})
        for (const Broadcast& post : *list)
            if (post.userId != sources.me && !known.contains(post.userId)) {
                known.insert(post.userId);
                posters.append(post.userId);
            }

    QList<PostGroup> groups;
    const bool yours = filters.has(PostsFilter::yours), active = filters.has(PostsFilter::yoursActive);
    // Mine takes each own post, Mine (active) just those still running. Own posts never count as
    // unseen, so they sort below unseen groups.
    if (yours || active)
        for (const Broadcast& post : posts.mine())
            if (yours || stillRunning(post, sources.now)) groups.append({false, post.createdAt, {{post, kYou}}});
    if (filters.has(PostsFilter::zavevid))
        for (qint64 poster : posters) {
            QList<Broadcast> thread = broadcastThreadOf(posts, poster);
            std::reverse(thread.begin(), thread.end());
            PostGroup group{posts.hasUnseen(poster), std::nullopt, {}};
            const QString label = sources.friends.labelOf(poster);
            for (const Broadcast& post : thread) {
                group.entries.append({post, label});
                // The whole thread is searched for its newest time, since posts may lack one:
                // none, 10:00 and 9:00 give 10:00.
                if (post.createdAt && (!group.newest || *group.newest < *post.createdAt)) group.newest = post.createdAt;
            }
            groups.append(std::move(group));
        }
    // Known posters are left out here whether or not their threads are shown, unlike the nearby
    // posts below, which leave them out only while the Zavevid filter is on.
    if (filters.has(PostsFilter::zavevidOfZavevid))
        for (const Broadcast& post : posts.passedOn())
            if (post.userId != sources.me && !known.contains(post.userId))
                groups.append({posts.unseen(post), post.createdAt, {{post, publicName(post)}}});
    if (filters.has(PostsFilter::all)) {
        const bool leaveOutPosters = filters.has(PostsFilter::zavevid);
        for (const Broadcast& post : sources.nearby.posts())
            if (post.userId != sources.me && !(leaveOutPosters && known.contains(post.userId)))
                groups.append({posts.unseen(post), post.createdAt, {{post, publicName(post)}}});
    }
    // Groups without a time go after dated ones of the same kind, and ties keep the order in which
    // they were gathered. A seen group of 11:00, an unseen one of 9:00 and a seen one without a
    // time come out as 9:00, 11:00, then the undated.
    std::stable_sort(groups.begin(), groups.end(), [](const PostGroup& a, const PostGroup& b) {
        if (a.unseen != b.unseen) return a.unseen;
        if (!a.newest || !b.newest) return a.newest.has_value() && !b.newest.has_value();
        return *b.newest < *a.newest;
    });
    for (const PostGroup& group : groups) feed.entries.append(group.entries);

    feed.loading = posts.busy() || sources.nearby.loading();
    // Just one message can be shown, and a nearby problem goes before an error of the posts
    // service.
    feed.error = sources.nearby.problem() ? sources.nearby.problem() : posts.error();
    feed.emptyText = filters.isEmpty() ? QStringLiteral("Choose Mine, Zavevid or Nearby above.") : QStringLiteral("No posts to show.");
    return feed;
}

}  // namespace velto
