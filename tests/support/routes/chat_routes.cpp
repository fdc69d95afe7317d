// What the chat engine asks of the service beyond the message calls: a member's device list,
// with names a test may give in the store "device_names" ({"<device id>": "<name>"}); and a
// test control that makes the message calls go unanswered ({"on": true}) and answered again,
// and tells how many posts it left unanswered.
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
        service.store("chat_outage") = Json{{"from", service.requests().size()}};
        if (json::flag(request.json, "on")) {
            for (const char* method : {"GET", "POST"}) {
                service.injectFault(method, "/api/messages", ServiceFault::drop());
                service.injectFault(method, "/api/connection", ServiceFault::drop());
            }
        }
        return ServiceResponse::json(Json::object());
    }, RouteAuth::Open);
    // {"droppedPosts"}: the messages posted since the last outage control that got no answer.
    service.addRoute("GET", "/test/chat/outage", [&service](ServiceRequest&) {
        const QList<LoggedRequest>& log = service.requests();
        qint64 dropped = 0;
        for (qsizetype i = json::integerOr(service.store("chat_outage"), "from"); i < log.size(); ++i)
            if (log[i].method == "POST" && log[i].path == "/api/messages" && log[i].status == 0) ++dropped;
        return ServiceResponse::json(Json{{"droppedPosts", dropped}});
    }, RouteAuth::Open);
}

}  // namespace velto
