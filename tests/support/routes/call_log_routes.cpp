// The call log: each device posts one record per ended call ("POST /api/calls/log"); the
// service keeps it under the member who posted it. Tests read every record back.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

bool validRecord(const Json& record) {
    return record.is_object() && !json::text(record, "callId").isEmpty() && json::integer(record, "peerUserId") &&
           !json::text(record, "outcome").isEmpty() && json::integer(record, "durationSeconds");
}

}  // namespace

void addCallLogRoutes(TestService& service) {
    service.addRoute("POST", "/api/calls/log", [&service](ServiceRequest& request) {
        if (!validRecord(request.json)) return ServiceResponse::error(400, "That call record is not complete.");
        Json& log = service.store("call_log");
        if (!log.is_array()) log = Json::array();
        Json kept = request.json;
        kept["userId"] = request.device->userId;
        log.push_back(kept);
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("GET", "/test/calls/log", [&service](ServiceRequest&) {
        const Json& log = service.store("call_log");
        return ServiceResponse::json(Json{{"records", log.is_array() ? log : Json::array()}});
    }, RouteAuth::Open);
}

}  // namespace velto
