/*
 * Gives a service client two token-free endpoints to test against, one with a fixed answer and one
 * that reports what arrived without storing it.
 */
#include "routes/api_client_routes.h"

#include "test_service.h"

namespace velto {

void addApiClientRoutes(TestService& service) {
    service.addRoute("GET", "/api/test/ok", [](ServiceRequest&) { return ServiceResponse::json(Json{{"ok", true}}); },
                     RouteAuth::Open);
    // Counts the raw body, so a multipart upload's boundaries and part headers are included.
    service.addRoute("POST", "/api/test/upload", [](ServiceRequest& request) {
        return ServiceResponse::json(Json{{"bytes", request.body.size()},
                                          {"contentType", request.header("Content-Type").toStdString()}});
    }, RouteAuth::Open);
}

}  // namespace velto
