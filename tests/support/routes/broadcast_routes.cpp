// The read side of the posts: the caller's own, saved and passed-on lists, a member's posts,
// the palette posts, the public posts near a point, and test routes that seed posts and end them (routes/broadcast_book.h).
#include "routes/broadcast_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

// Answers the read requests for posts by taking the caller from request.device, checking the query
// or path values, and handing the work to broadcast_book, which builds the JSON for that caller.
// Handlers refuse unreadable input with 400 before they touch the book. The two open test routes
// do not read request.device: seeding takes its member from the body. The last call adds the write
// routes, so calling this one function installs both sides.
void addBroadcastRoutes(TestService& service) {
    service.addRoute("GET", "/api/statuses/mine", [&service](ServiceRequest& request) {
        return ServiceResponse::json(broadcast_book::mine(service, request.device->userId));
    });
    service.addRoute("GET", "/api/statuses/saved", [&service](ServiceRequest& request) {
        return ServiceResponse::json(broadcast_book::saved(service, request.device->userId));
    });
    service.addRoute("GET", "/api/statuses/routed", [&service](ServiceRequest& request) {
        return ServiceResponse::json(broadcast_book::routed(service, request.device->userId));
    });
    service.addRoute("GET", "/api/statuses/assets", [&service](ServiceRequest& request) {
        // A request without a kind reads as an empty string, so it is refused too.
        if (request.query.queryItemValue("kind") != "palette") return ServiceResponse::error(400, "unknown kind");
        return ServiceResponse::json(broadcast_book::palettes(service, request.device->userId));
    });
    service.addRoute("GET", "/api/statuses/nearby", [&service](ServiceRequest& request) {
        bool okLatitude = false, okLongitude = false, okMiles = false;
        const double latitude = request.query.queryItemValue("latitude").toDouble(&okLatitude);
        const double longitude = request.query.queryItemValue("longitude").toDouble(&okLongitude);
        const double miles = request.query.queryItemValue("miles").toDouble(&okMiles);
        if (!okLatitude || !okLongitude || !okMiles) return ServiceResponse::error(400, "latitude, longitude and miles are needed");
        return ServiceResponse::json(broadcast_book::nearby(service, request.device->userId, latitude, longitude, miles));
    });
    service.addRoute("GET", "/api/users/:id/statuses", [&service](ServiceRequest& request) {
        bool ok = false;
        // The flag keeps a path such as "abc" from being looked up as member 0.
        const qint64 author = request.params.value("id").toLongLong(&ok);
        if (!ok) return ServiceResponse::error(400, "no such member");
        return ServiceResponse::json(broadcast_book::ofMember(service, request.device->userId, author));
    });
    // {"userId", "post": the post JSON}: keeps a post of that member; answers its id.
    service.addRoute("POST", "/test/statuses", [&service](ServiceRequest& request) {
        const std::optional<qint64> author = json::integer(request.json, "userId");
        const std::optional<Json> post = json::object(request.json, "post");
        if (!author || !post) return ServiceResponse::error(400, "userId and post are needed");
        return ServiceResponse::json(Json{{"id", broadcast_book::add(service, *author, *post)}}, 201);
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/statuses/:id/end", [&service](ServiceRequest& request) {
        // end() returns nothing, so the answer is the same whether or not the id names a post.
        broadcast_book::end(service, request.params.value("id").toLongLong());
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    addBroadcastWriteRoutes(service);
}

}  // namespace velto
