// Chat drafts per member (the store "drafts": {"<userId>": {"<id>": draft}}), kept as sent
// (texts sealed for the member's own devices) with the service's own "updatedAt". An upload
// that names another "updatedAt" than the stored copy's, or none while a copy is stored, is
// stale and answered 409; a draft without a conversation is refused with 422.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QDateTime>

namespace velto {

namespace {

Json& draftsOf(TestService& service, const ServiceRequest& request) {
    Json& all = service.store("drafts");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(request.device->userId)];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

}  // namespace

void addMessageDraftRoutes(TestService& service) {
    service.addRoute("GET", "/api/drafts", [&service](ServiceRequest& request) {
        Json list = Json::array();
        for (const auto& [id, draft] : draftsOf(service, request).items()) list.push_back(draft);
        return ServiceResponse::json(Json{{"drafts", list}});
    });
    service.addRoute("PUT", "/api/drafts/:id", [&service](ServiceRequest& request) {
        const std::string id = request.params.value("id").toStdString();
        if (json::text(request.json, "conversation").isEmpty() || !json::member(request.json, "text"))
            return ServiceResponse::error(422, "A draft needs its chat and text.");
        Json& mine = draftsOf(service, request);
        if (mine.contains(id) && json::text(request.json, "updatedAt") != json::text(mine[id], "updatedAt"))
            return ServiceResponse::error(409, "A newer copy of this draft is stored.");
        Json draft = request.json;
        draft["id"] = id;
        draft["updatedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        mine[id] = draft;
        return ServiceResponse::json(draft);
    });
    service.addRoute("DELETE", "/api/drafts/:id", [&service](ServiceRequest& request) {
        draftsOf(service, request).erase(request.params.value("id").toStdString());
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace velto
