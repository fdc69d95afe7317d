// The trusted-friends setup of a member, in the store "locate_setup" by user id; the
// service's defaults until the member saves one. Tests may write it directly.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

void addTrustedFriendRoutes(TestService& service) {
    service.addRoute("GET", "/api/locate/setup", [&service](ServiceRequest& request) {
        Json& all = service.store("locate_setup");
        const std::string key = std::to_string(request.device->userId);
        if (!all.is_object() || !all.contains(key))
            return ServiceResponse::json(Json{{"helpers", Json::array()}, {"required", 2}, {"waitMinutes", 10},
                                              {"accessMinutes", 60}, {"askable", Json::array()}});
        return ServiceResponse::json(all[key]);
    });
    service.addRoute("PUT", "/api/locate/setup", [&service](ServiceRequest& request) {
        Json& all = service.store("locate_setup");
        if (!all.is_object()) all = Json::object();
        Json& mine = all[std::to_string(request.device->userId)];
        if (!mine.is_object()) mine = Json{{"waitMinutes", 10}, {"accessMinutes", 60}};
        for (const char* key : {"helpers", "required", "waitMinutes", "accessMinutes"}) {
            if (request.json.contains(key)) mine[key] = request.json[key];
        }
        return ServiceResponse::json(mine);
    });
}

}  // namespace velto
