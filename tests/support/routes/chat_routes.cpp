// What the chat engine asks of the service beyond the message calls: a member's device list,
// with names a test may give in the store "device_names" ({"<device id>": "<name>"}); and a
// test control that makes the message calls go unanswered ({"on": true}) and answered again.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

void addChatRoutes(TestService& service) {
    service.addRoute("GET", "/api/users/:id/devices", [&service](ServiceRequest& request) {
        const Json& names = service.store("device_names");
        Json devices = Json::array();
        for (const ServiceDevice& device : service.devices().devicesOf(request.params.value("id").toLongLong())) {
            Json entry = Json{{"deviceId", device.deviceId.toLongLong()}, {"platform", "windows"}};
            const std::string id = device.deviceId.toStdString();
            if (names.is_object() && names.contains(id)) entry["name"] = names[id];
            devices.push_back(entry);
        }
        return ServiceResponse::json(Json{{"devices", devices}});
    });
    service.addRoute("POST", "/test/chat/outage", [&service](ServiceRequest& request) {
        service.clearFaults();
        if (json::flag(request.json, "on")) {
            for (const char* method : {"GET", "POST"}) {
                service.injectFault(method, "/api/messages", ServiceFault::drop());
                service.injectFault(method, "/api/connection", ServiceFault::drop());
            }
        }
        return ServiceResponse::json(Json::object());
    }, RouteAuth::Open);
}

}  // namespace velto
