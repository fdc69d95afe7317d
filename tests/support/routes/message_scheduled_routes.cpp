// Scheduled sends (the store "scheduled", filled by delayed and held posts).
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QDateTime>

namespace velto {

namespace {

// Matches the path id and the caller's user id together, so another member's send looks the same
// as a missing one and the routes answer 404 for both. The pointer leads into the store itself:
// writes through it are kept, and it holds only until the list changes.
Json* scheduledOf(TestService& service, const ServiceRequest& request) {
    Json& all = service.store("scheduled");
    if (!all.is_array()) all = Json::array();
    const qint64 id = request.params.value("id").toLongLong();
    for (Json& entry : all)
        if (json::integerOr(entry, "scheduledId") == id && json::integerOr(entry, "fromUserId") == request.device->userId)
            return &entry;
    return nullptr;
}

// Works on a copy, so the store keeps what is trimmed here. A "to" of 7 stays while a text or
// object is dropped; the key must be present, as the entry is read as const. Audio is reduced to
// true, which tells of a recording without sending it.
Json servedScheduled(const Json& entry) {
    Json out = entry;
    if (!entry["to"].is_number_integer()) out.erase("to");
    if (entry.contains("audio")) out["audio"] = true;
    return out;
}

void addScheduledRoutes(TestService& service) {
    service.addRoute("GET", "/api/messages/scheduled", [&service](ServiceRequest& request) {
        Json& all = service.store("scheduled");
        Json mine = Json::array();
        if (all.is_array())
            for (const Json& entry : all)
                if (json::integerOr(entry, "fromUserId") == request.device->userId && json::text(entry, "status") == "pending")
                    mine.push_back(servedScheduled(entry));
        return ServiceResponse::json(Json{{"scheduled", mine}});
    });
    service.addRoute("GET", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        Json* entry = scheduledOf(service, request);
        return entry ? ServiceResponse::json(servedScheduled(*entry)) : ServiceResponse::error(404, "There is no such send.");
    });
    service.addRoute("PUT", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        Json* entry = scheduledOf(service, request);
        if (!entry) return ServiceResponse::error(404, "There is no such send.");
        // A missing body and one that is not text are both refused before the entry is touched.
        const Json* body = json::member(request.json, "body");
        if (!body || !body->is_string()) return ServiceResponse::error(400, "body is needed.");
        (*entry)["body"] = *body;
        return ServiceResponse::json(servedScheduled(*entry));
    });
    service.addRoute("DELETE", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        // Cancelling keeps the entry and only changes its status, so the pending list drops it
        // while a read by id still answers.
        Json* entry = scheduledOf(service, request);
        if (!entry) return ServiceResponse::error(404, "There is no such send.");
        (*entry)["status"] = "cancelled";
        return ServiceResponse::empty(204);
    });
}

}  // namespace

void addMessageScheduledRoutes(TestService& service) {
    addScheduledRoutes(service);
}

}  // namespace velto
