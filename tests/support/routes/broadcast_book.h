#pragma once
// The test service's posts, in the store "broadcasts" (so --keep-data keeps them):
// {"next": the next post id, "posts": [...]}. Each stored post is the post JSON its author gave
// plus "userId", "createdAt" and the service's own marks: "endedByTest", "viewedBy",
// "savedBy", "routeOff" (members who switched passing it on off) and "reactionsBy" (member id
// to kinds), "timesBy" (member id to {kind: times}), "viewsBy" (member id to {"first",
// "last", "count"}), "replies" (each {"id", "userId", "text", "public", "state"}) and
// "mediaFrom" (where this version's media begin among the post's stored media). The media
// bytes are kept beside the store, served at /api/statuses/:id/media/:index. The lists are worked out for each caller from the member routes' friends and the
// profile setting "route_zavevid_broadcasts". In-process tests write it through these
// functions; program tests through the /test/statuses routes.
#include "platform/src/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace velto {

class TestService;

namespace broadcast_book {

// Keeps `post` as `author`'s; "createdAt" defaults to the service's clock. Its id.
qint64 add(TestService& service, qint64 author, Json post);
// The post ends now, whatever its expiry says.
void end(TestService& service, qint64 id);
void markSaved(TestService& service, qint64 id, qint64 member);
void markViewed(TestService& service, qint64 id, qint64 member);
void switchRouteOff(TestService& service, qint64 id, qint64 member);

// One picture or video a post was given.
struct StoredMedia {
    QByteArray bytes;
    QString mime;
};
// The post's items become these media (earlier media stay stored, under lower indexes);
// `base` is the service's address that the items' urls begin with.
void setMedia(TestService& service, qint64 id, const QList<StoredMedia>& media, const QString& base);
std::optional<StoredMedia> media(TestService& service, qint64 id, int index);
void keepMediaAlongside(TestService& service);

// The stored post, for the write routes; null when there is none.
Json* find(TestService& service, qint64 id);
// Whether `caller` may see the post at all: on the author's list or passed on to them.
bool seenBy(TestService& service, const Json& post, qint64 caller);
// The post as `caller` gets it.
Json answer(TestService& service, const Json& post, qint64 caller);
void remove(TestService& service, qint64 id);

// The lists as `caller` gets them.
Json mine(TestService& service, qint64 caller);
Json saved(TestService& service, qint64 caller);
Json routed(TestService& service, qint64 caller);
Json ofMember(TestService& service, qint64 caller, qint64 author);
Json palettes(TestService& service, qint64 caller);
// The "public" posts that have not ended whose place lies within `miles` of the point
// (great-circle distance), each with its "distanceMiles", nearest first.
Json nearby(TestService& service, qint64 caller, double latitude, double longitude, double miles);

}  // namespace broadcast_book
}  // namespace velto
