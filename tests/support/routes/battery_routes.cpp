// Battery sharing, in the store "battery": by the sharer's user id, "shares" (member id as text
// to whether charging is shown) and "last" (the last report). Tests may read and write it.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

Json& batteryOf(TestService& service, qint64 userId) {
    Json& all = service.store("battery");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(userId)];
    if (!mine.is_object()) mine = Json{{"shares", Json::object()}};
    return mine;
}

}  // namespace

void addBatteryRoutes(TestService& service) {
    service.addRoute("GET", "/api/battery/shares", [&service](ServiceRequest& request) {
        Json shares = Json::array();
        for (const auto& [id, charging] : batteryOf(service, request.device->userId)["shares"].items())
            shares.push_back(Json{{"userId", std::stoll(id)}, {"charging", charging}});
        return ServiceResponse::json(Json{{"shares", shares}});
    });
    service.addRoute("PUT", "/api/battery/shares", [&service](ServiceRequest& request) {
        const Json* userId = json::member(request.json, "userId");
        const Json* share = json::member(request.json, "share");
        if (!userId || !json::isInteger(*userId) || !share || !share->is_boolean())
            return ServiceResponse::error(400, "userId and share are required");
        const qint64 other = userId->get<qint64>();
        const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
        if (other == request.device->userId || !accounts || !accounts->byId(other))
            return ServiceResponse::error(404, "no such member");
        Json& shares = batteryOf(service, request.device->userId)["shares"];
        if (share->get<bool>())
            shares[std::to_string(other)] = json::flag(request.json, "charging");
        else
            shares.erase(std::to_string(other));
        return ServiceResponse::empty(204);
    });
    service.addRoute("PUT", "/api/battery", [&service](ServiceRequest& request) {
        const std::optional<double> percent = json::number(request.json, "percent");
        if (!percent || *percent < 0 || *percent > 100) return ServiceResponse::error(400, "percent must be 0 to 100");
        batteryOf(service, request.device->userId)["last"] =
            Json{{"percent", *percent}, {"charging", json::flag(request.json, "charging")},
                 {"self", json::flag(request.json, "self")}};
        return ServiceResponse::empty(204);
    });
}

}  // namespace velto
