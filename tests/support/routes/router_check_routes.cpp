// The router check: "POST /api/net/knock" sends one UDP datagram "VELTOKNOCK <token>" to the
// asked port of 127.0.0.1 (a test control withholds it, or answers that no datagram can be
// sent), and "POST /api/net/router" keeps each member's report for the tests to read.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QUuid>

namespace velto {

void addRouterCheckRoutes(TestService& service) {
    service.addRoute("POST", "/api/net/knock", [&service](ServiceRequest& request) {
        const std::optional<qint64> port = json::integer(request.json, "port");
        if (!port || *port < 1 || *port > 65535) return ServiceResponse::error(400, "That port cannot be knocked on.");
        const Json& control = service.store("knock");
        if (json::flag(control, "noUdp")) return ServiceResponse::json(Json{{"udp", false}, {"sent", 0}});
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!json::flag(control, "withhold")) {
            QUdpSocket socket;
            socket.writeDatagram(("VELTOKNOCK " + token).toUtf8(), QHostAddress::LocalHost, quint16(*port));
        }
        return ServiceResponse::json(Json{{"token", token.toStdString()}, {"udp", true}, {"sent", 1}});
    });
    service.addRoute("POST", "/api/net/router", [&service](ServiceRequest& request) {
        Json& reports = service.store("router_reports");
        if (!reports.is_array()) reports = Json::array();
        Json kept = request.json;
        kept["userId"] = request.device->userId;
        reports.push_back(kept);
        return ServiceResponse::empty();
    });
    service.addRoute("GET", "/test/net/router", [&service](ServiceRequest&) {
        const Json& reports = service.store("router_reports");
        return ServiceResponse::json(Json{{"reports", reports.is_array() ? reports : Json::array()}});
    }, RouteAuth::Open);
    // {"withhold": true}: the knock is answered but never sent; {"noUdp": true}: no knock can be sent.
    service.addRoute("POST", "/test/net/knock", [&service](ServiceRequest& request) {
        service.store("knock") = request.json;
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

}  // namespace velto
