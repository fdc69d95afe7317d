// Direct links: the probe relay ("/api/calls/probe"), which hands a posted signal to the
// receiver's devices in a "probes" frame of the background socket and in their next fetch;
// the routes members' devices stored ("/api/calls/route"); and the relay servers, with
// time-limited credentials once a test names a relay server ("/api/calls/relay"). Test controls set a stored route as the
// service's other sources would, and the relay answer; "/test/calls/probes" reads the log of
// every signal the probe relay handed on.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace velto {

namespace {

// The secret the relay servers share with the service for time-limited user names.
const QByteArray relaySecret = QByteArrayLiteral("velto-test-relay");
constexpr qint64 relayTtl = 86400;

std::string routeKey(qint64 member, qint64 peer) { return std::to_string(member) + ">" + std::to_string(peer); }

// One TURN server on 127.0.0.1 with a time-limited user name ("<expiry>:<user id>") and its
// credential, as a relay server that shares the service's secret checks them.
Json relayOn(qint64 port, const QString& transport, qint64 userId) {
    const QString user = QStringLiteral("%1:%2").arg(QDateTime::currentSecsSinceEpoch() + relayTtl).arg(userId);
    const QByteArray credential =
        QMessageAuthenticationCode::hash(user.toUtf8(), relaySecret, QCryptographicHash::Sha1).toBase64();
    const QString url = QStringLiteral("turn:127.0.0.1:%1?transport=%2").arg(port).arg(transport);
    return Json{{"iceServers", Json::array({Json{{"urls", Json::array({url.toStdString()})},
                                                 {"username", user.toStdString()},
                                                 {"credential", credential.toStdString()}}})},
                {"ttl", relayTtl}};
}

void addProbeRoutes(TestService& service) {
    service.addRoute("POST", "/api/calls/probe", [&service](ServiceRequest& request) {
        const Json& body = request.json;
        const std::optional<qint64> to = json::integer(body, "to");
        if (!to || json::text(body, "id").isEmpty() || json::text(body, "type").isEmpty() || !json::member(body, "sdp"))
            return ServiceResponse::error(400, "That probe is not complete.");
        if (service.devices().devicesOf(*to).isEmpty()) return ServiceResponse::error(404, "No such member.");
        Json probe = body;
        probe.erase("to");
        probe["from"] = request.device->userId;
        Json& log = service.store("probe_log");
        if (!log.is_array()) log = Json::array();
        log.push_back(Json{{"from", request.device->userId}, {"to", *to}, {"type", body["type"]}, {"id", body["id"]}});
        Json& waiting = service.store("probes")[std::to_string(*to)];
        if (!waiting.is_array()) waiting = Json::array();
        waiting.push_back(probe);
        const Json frame{{"type", "probes"}, {"probes", Json::array({probe})}};
        service.sockets().push(QStringLiteral("background"), QString::fromUtf8(json::dump(frame)), *to);
        return ServiceResponse::empty();
    });
    service.addRoute("GET", "/api/calls/probe", [&service](ServiceRequest& request) {
        Json& store = service.store("probes");
        const std::string key = std::to_string(request.device->userId);
        Json waiting = store.is_object() && store.contains(key) ? store[key] : Json::array();
        if (store.is_object()) store.erase(key);
        return ServiceResponse::json(Json{{"probes", waiting}});
    });
    // {"probes": [{"from", "to", "type", "id"}, …]}: every signal relayed, oldest first.
    service.addRoute("GET", "/test/calls/probes", [&service](ServiceRequest&) {
        const Json& log = service.store("probe_log");
        return ServiceResponse::json(Json{{"probes", log.is_array() ? log : Json::array()}});
    }, RouteAuth::Open);
}

void addRouteRoutes(TestService& service) {
    service.addRoute("PUT", "/api/calls/route", [&service](ServiceRequest& request) {
        const std::optional<qint64> peer = json::integer(request.json, "userId");
        const Json* direct = json::member(request.json, "direct");
        if (!peer || !direct || !direct->is_boolean()) return ServiceResponse::error(400, "That route is not complete.");
        service.store("routes")[routeKey(request.device->userId, *peer)] =
            Json{{"direct", *direct}, {"testedAt", AccountBook::nowText().toStdString()}, {"source", "probe"},
                 {"technique", json::text(request.json, "technique").toStdString()}};
        return ServiceResponse::empty();
    });
    service.addRoute("GET", "/api/calls/route/:id", [&service](ServiceRequest& request) {
        const Json& routes = service.store("routes");
        const qint64 peer = request.params.value("id").toLongLong();
        for (const std::string& key : {routeKey(request.device->userId, peer), routeKey(peer, request.device->userId)})
            if (routes.is_object() && routes.contains(key)) return ServiceResponse::json(routes.at(key));
        return ServiceResponse::error(404, "No route is known for that member.");
    });
    // {"member", "peer", and the record as "GET" answers it}: a route as another source stored it.
    service.addRoute("POST", "/test/calls/route", [&service](ServiceRequest& request) {
        Json record = request.json;
        const qint64 member = json::integerOr(record, "member");
        const qint64 peer = json::integerOr(record, "peer");
        record.erase("member");
        record.erase("peer");
        service.store("routes")[routeKey(member, peer)] = record;
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

void addRelayRoutes(TestService& service) {
    service.addRoute("GET", "/api/calls/relay", [&service](ServiceRequest& request) {
        const Json& set = service.store("relay");
        if (set.is_null()) return ServiceResponse::json(Json{{"iceServers", Json::array()}, {"ttl", 600}});
        if (const std::optional<qint64> port = json::integer(set, "turnPort"))
            return ServiceResponse::json(relayOn(*port, json::text(set, "transport", QStringLiteral("udp")), request.device->userId));
        return ServiceResponse::json(set);
    });
    // The answer every later relay request gets, as it stands; {"turnPort": n} hands each caller
    // credentials of its own for a relay server on that port (none are handed out until then),
    // reached over UDP, or over "transport" ("tcp").
    service.addRoute("POST", "/test/calls/relay", [&service](ServiceRequest& request) {
        service.store("relay") = request.json;
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

}  // namespace

void addDirectLinkRoutes(TestService& service) {
    addProbeRoutes(service);
    addRouteRoutes(service);
    addRelayRoutes(service);
}

}  // namespace velto
