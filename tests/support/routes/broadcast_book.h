#pragma once
// The test service's posts, in the store "broadcasts" (so --keep-data keeps them):
// {"next": the next post id, "posts": [...]}. Each stored post is the post JSON its author gave
// plus "userId", "createdAt" and the service's own marks: "endedByTest", "viewedBy",
// "savedBy", "routeOff" (members who switched passing it on off) and "reactionsBy" (member id
// to kinds). The lists are worked out for each caller from the member routes' friends and the
// profile setting "route_zavevid_broadcasts". In-process tests write it through these
// functions; program tests through the /test/statuses routes.
#include "platform/src/json.h"

#include <QtGlobal>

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
