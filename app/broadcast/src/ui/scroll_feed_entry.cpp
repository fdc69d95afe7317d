/*
 * Builds the feed's service set and its caption lines, and holds the post that a page and its side
 * buttons share. setEntry() replaces the entry and drops any copy; takeCopy() lays a newer copy
 * over the entry and only then signals, so listeners read the new one from post().
 */
#include "broadcast/src/ui/scroll_feed_entry.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"

#include <QStringList>

namespace velto {

ScrollFeedServices ScrollFeedServices::app() {
    ScrollFeedServices services{PostPageServices::app()};
    services.colourOf = [](const QWidget* context, qint64 userId) { return friendColour(context, userId); };
    if (RouteRegistry::has(appRoutes::chat))
        services.openChat = [](QWidget* context, qint64 userId) {
            appRoutes::start(context, appRoutes::chat, appRoutes::chatWith(userId));
        };
    return services;
}

QString scrollOpenLabel(const Broadcast& post) {
    return post.replyCount != 0 ? QString::number(post.replyCount) : QStringLiteral("Open");
}

QString scrollWhenLine(const Broadcast& post) {
    QStringList parts{broadcastWhenLine(post)};
    if (post.distanceMiles) parts.append(QString::number(*post.distanceMiles, 'f', 1) + QStringLiteral(" mi away"));
    // An empty age line must leave no stray separator before "2.5 mi away".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

ScrollFeedShown::ScrollFeedShown(FeedEntry entry, QObject* parent) : QObject(parent), entry_(std::move(entry)) {}

const Broadcast& ScrollFeedShown::post() const {
    // The ids are compared so that a copy of another post never hides this entry's.
    return updated_ && updated_->id == entry_.broadcast.id ? *updated_ : entry_.broadcast;
}

void ScrollFeedShown::setEntry(FeedEntry entry) {
    entry_ = std::move(entry);
    updated_.reset();
}

void ScrollFeedShown::takeCopy(const Broadcast& post) {
    updated_ = post;
    emit copyTaken();
}

}  // namespace velto
