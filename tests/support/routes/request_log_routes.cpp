// The request log as window tests read it: "GET /test/requests?method=PUT&path=/api/x/:id"
// answers {"requests": [...]} with every logged call whose method and path match (the path as
// a route pattern, so ":id" stands for any segment), oldest first. Each entry has "method",
// "path", "status" (0 while no answer was given), the caller's "userId" and "deviceId" when its
// bearer token belongs to a device, and "body" when the call carried JSON. Tests wait on it for
// the call that would bring what they check, instead of waiting a fixed time.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

QString bearerOf(const LoggedRequest& entry) {
    static const QByteArray prefix = "Bearer ";
    for (const auto& [name, value] : entry.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0) continue;
        const QByteArray trimmed = value.trimmed();
        if (trimmed.startsWith(prefix)) return QString::fromUtf8(trimmed.mid(prefix.size()).trimmed());
    }
    return {};
}

}  // namespace

void addRequestLogRoutes(TestService& service) {
    service.addRoute("GET", "/test/requests", [&service](ServiceRequest& request) {
        const QString method = request.query.queryItemValue(QStringLiteral("method")).toUpper();
        const QString path = request.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        if (path.isEmpty()) return ServiceResponse::error(400, "path is needed.");
        const RoutePattern pattern(path);
        Json found = Json::array();
        for (const LoggedRequest& entry : service.requests()) {
            if (!method.isEmpty() && entry.method != method) continue;
            if (!pattern.match(QString::fromUtf8(QUrl::toPercentEncoding(entry.path, "/")))) continue;
            Json logged{{"method", entry.method.toStdString()}, {"path", entry.path.toStdString()}, {"status", entry.status}};
            if (const auto device = service.devices().byToken(bearerOf(entry))) {
                logged["userId"] = device->userId;
                logged["deviceId"] = device->deviceId.toStdString();
            }
            if (const auto body = json::parse(entry.body)) logged["body"] = *body;
            found.push_back(std::move(logged));
        }
        return ServiceResponse::json(Json{{"requests", found}});
    }, RouteAuth::Open);
}

}  // namespace velto
