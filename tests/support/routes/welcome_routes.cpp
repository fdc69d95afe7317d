// New members waiting for a named greeting, in the store "welcome": "pending" (what
// "/api/welcome/pending" answers as its `pending`, set as it stands by "/test/welcome/pending",
// so a test may put anything there, or leave it out), "greeted" (by member id as text: the parts of the upload)
// and "failWith" (a status every greeting answers while it is set).
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QRegularExpression>

namespace velto {

namespace {

Json& welcomeStore(TestService& service) {
    Json& all = service.store("welcome");
    if (!all.is_object()) all = Json{{"pending", Json::array()}, {"greeted", Json::object()}};
    return all;
}

QByteArray quoted(const QByteArray& header, const char* key) {
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QLatin1String(key)));
    return pattern.match(QString::fromUtf8(header)).captured(1).toUtf8();
}

// The parts of a multipart/form-data body, each {name, filename, type, bytes (base64)}; none
// when the body does not keep the form exactly.
std::optional<Json> formParts(const QByteArray& body, const QByteArray& boundary) {
    const QByteArray delimiter = "--" + boundary;
    if (boundary.isEmpty() || !body.startsWith(delimiter + "\r\n") || !body.endsWith(delimiter + "--\r\n"))
        return std::nullopt;
    Json parts = Json::array();
    qsizetype at = delimiter.size() + 2;
    const qsizetype last = body.size() - delimiter.size() - 4;
    while (at < last) {
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (next < 0) return std::nullopt;
        const QByteArray part = body.mid(at, next - at);
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        if (headEnd < 0) return std::nullopt;
        Json kept = Json::object();
        for (const QByteArray& line : part.left(headEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0) return std::nullopt;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                if (!value.startsWith("form-data;")) return std::nullopt;
                kept["disposition"] = value.toStdString();
                kept["name"] = quoted(value, "name").toStdString();
                kept["filename"] = quoted(value, "filename").toStdString();
            } else if (name == "content-type") {
                kept["type"] = value.toStdString();
            }
        }
        kept["bytes"] = part.mid(headEnd + 4).toBase64().toStdString();
        parts.push_back(kept);
        at = next + 2 + delimiter.size() + 2;
    }
    return parts;
}

}  // namespace

void addWelcomeRoutes(TestService& service) {
    service.addRoute("GET", "/api/welcome/pending", [&service](ServiceRequest&) {
        const Json& store = welcomeStore(service);
        Json answer = Json::object();
        if (store.contains("pending")) answer["pending"] = store["pending"];
        return ServiceResponse::json(answer);
    });
    service.addRoute("POST", "/api/welcome/:id/greet", [&service](ServiceRequest& request) {
        Json& store = welcomeStore(service);
        if (const Json* failWith = json::member(store, "failWith"); failWith && failWith->is_number_integer())
            return ServiceResponse::error(failWith->get<int>(), "greetings are failing");
        const QByteArray type = request.header("Content-Type");
        const QByteArray prefix = "multipart/form-data; boundary=";
        if (!type.startsWith(prefix)) return ServiceResponse::error(415, "a greeting is multipart/form-data");
        const std::optional<Json> parts = formParts(request.body, type.mid(prefix.size()));
        if (!parts) return ServiceResponse::error(400, "the greeting's body is not a multipart form");
        const std::string id = request.params.value("id").toStdString();
        if (store["greeted"].contains(id)) return ServiceResponse::error(409, "already greeted");
        store["greeted"][id] = Json{{"parts", *parts},
                                    {"contentType", type.toStdString()},
                                    {"length", request.header("Content-Length").toStdString()}};
        return ServiceResponse::json(Json{{"ok", true}});
    });

    // Test controls.
    service.addRoute("POST", "/test/welcome/pending", [&service](ServiceRequest& request) {
        Json& store = welcomeStore(service);
        if (json::member(request.json, "pending"))
            store["pending"] = request.json["pending"];
        else
            store.erase("pending");
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    // {"status": n} makes every greeting answer n; {"status": null} lifts it.
    service.addRoute("POST", "/test/welcome/fail", [&service](ServiceRequest& request) {
        welcomeStore(service)["failWith"] = request.json.value("status", Json());
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("GET", "/test/welcome/greeted", [&service](ServiceRequest&) {
        return ServiceResponse::json(welcomeStore(service)["greeted"]);
    }, RouteAuth::Open);
}

}  // namespace velto
