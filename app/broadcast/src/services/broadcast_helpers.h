#pragma once
// What several post screens share: a post's media as viewable items, one author's posts in
// order, and the age and lifetime words of a post.
#include "broadcast/src/models/broadcast.h"
#include "media/src/viewable_media.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QString>

namespace velto {

class Broadcasts;

// One item per picture or video, in order; none for a palette post. The device token goes only
// to the service's own origin, and only http and https items carry a network address.
QList<ViewableMedia> viewablesOf(const Broadcast& post, Broadcasts& service);
QList<ViewableMedia> viewablesOf(const Broadcast& post);

// The author's posts from the saved and then the feed list, one per post id (a post in both
// keeps its first place and takes the feed's copy), oldest first; no creation time is oldest.
QList<Broadcast> broadcastThreadOf(const Broadcasts& service, qint64 userId);
QList<Broadcast> broadcastThreadOf(const QList<Broadcast>& saved, const QList<Broadcast>& feed, qint64 userId);

// "now", "<m> min ago", "<h> h ago" or "<d> d ago" on the project clock.
QString broadcastAgo(const Timestamp& time);
// "within the hour", "in <h> h" or "in <d> d" until the time.
QString broadcastUntil(const Timestamp& time);
// The age and the lifetime words joined by " · ", the empty ones left out.
QString broadcastWhenLine(const Broadcast& post);

}  // namespace velto
