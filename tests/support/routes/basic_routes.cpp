/*
 * Answers the simplest requests a client makes: an open probe without a body, the same path with a
 * fixed text, and a minimal call that needs a token.
 */
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

void addBasicRoutes(TestService& service) {
    // The client's reachability probe.
    service.addRoute("HEAD", "/robots.txt",
                     [](ServiceRequest&) { return ServiceResponse::empty(200); }, RouteAuth::Open);
    // Served through raw with its own content type, because the body is plain text and not JSON.
    service.addRoute("GET", "/robots.txt", [](ServiceRequest&) {
        ServiceResponse response;
        response.raw = "User-agent: *\nDisallow: /\n";
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        return response;
    }, RouteAuth::Open);
    // The smallest call that needs a device token.
    service.addRoute("GET", "/api/ping",
                     [](ServiceRequest&) { return ServiceResponse::json(Json{{"ok", true}}); });
}

}  // namespace velto
