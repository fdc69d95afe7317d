// Short links to sessions: "POST /JoinSession" keeps a code under a new 13-character id and
// answers the link to it, "GET /JoinSession?id=" gives the code back. A code counts when it is
// "mc1:" and the base64url of a JSON object with a text token ("t"). The links live in the
// "short_links" store (id to code) for tests to read.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QRandomGenerator>

namespace velto {

namespace {

bool decodable(const QString& code) {
    if (!code.startsWith(QLatin1String("mc1:"))) return false;
    const auto bytes = QByteArray::fromBase64Encoding(code.mid(4).toLatin1(),
                                                      QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return false;
    const std::optional<Json> record = json::parse(*bytes);
    return record && record->is_object() && json::optionalText(*record, "t").has_value();
}

QString newId() {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString id;
    for (int i = 0; i < 13; ++i) id += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return id;
}

}  // namespace

void addShortLinkRoutes(TestService& service) {
    service.addRoute("POST", "/JoinSession", [&service](ServiceRequest& request) {
        const QString code = json::text(request.json, "link");
        if (!decodable(code)) return ServiceResponse::error(422, "That is not a session code.");
        Json& links = service.store("short_links");
        if (!links.is_object()) links = Json::object();
        const QString id = newId();
        links[id.toStdString()] = json::fromText(code);
        return ServiceResponse::json(Json{{"url", json::fromText(service.baseUrl() + QStringLiteral("/j?id=") + id)}},
                                     201);
    }, RouteAuth::Open);
    service.addRoute("GET", "/JoinSession", [&service](ServiceRequest& request) {
        const Json& links = service.store("short_links");
        const std::string id = request.query.queryItemValue(QStringLiteral("id")).toStdString();
        if (!links.is_object() || !links.contains(id)) return ServiceResponse::error(404, "No such link.");
        return ServiceResponse::json(Json{{"link", links.at(id)}});
    }, RouteAuth::Open);
}

}  // namespace velto
