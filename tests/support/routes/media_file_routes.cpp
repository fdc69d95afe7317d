// Media files for the players and picture views: a test names a local file under a name in the
// "media files" store ({"<name>": {"path": ..., "mime": ...}}), and the service serves it with
// byte ranges, as players expect of a file server. "/test-media/<name>" is open (players cannot
// send the device's headers); "/api/media/<name>" needs a device token, as a member's pictures do.
// For downloaders, "/test-media/<name>?to=<address>" redirects there (302), "?unsized=1" sends
// the file without a length, and "?slow=1" sends the head and half the file, then goes silent.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QFile>
#include <QRegularExpression>

namespace velto {

namespace {

void addHeader(ServiceResponse& response, const QByteArray& name, const QByteArray& value) {
    response.headers.append(qMakePair(name, value));
}

ServiceResponse mediaFile(TestService& service, ServiceRequest& request) {
    if (request.query.hasQueryItem("to")) {
        ServiceResponse redirect = ServiceResponse::empty(302);
        addHeader(redirect, "Location", QUrl(request.query.queryItemValue("to", QUrl::FullyDecoded)).toEncoded());
        return redirect;
    }
    const Json& entry = service.store("media files")[request.params.value("name").toStdString()];
    if (!entry.is_object()) return ServiceResponse::error(404, "no such media file");
    QFile file(QString::fromStdString(entry.value("path", std::string())));
    if (!file.open(QIODevice::ReadOnly)) return ServiceResponse::error(404, "no such media file");
    const QByteArray bytes = file.readAll();
    ServiceResponse response;
    addHeader(response, "Content-Type", QByteArray::fromStdString(entry.value("mime", std::string("application/octet-stream"))));
    addHeader(response, "Accept-Ranges", "bytes");
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch asked = range.match(QString::fromLatin1(request.header("Range")));
    if (!asked.hasMatch()) {
        response.raw = bytes;
        response.unsized = request.query.hasQueryItem("unsized");
        if (request.query.hasQueryItem("slow")) response.stallAfter = bytes.size() / 2;
        return response;
    }
    const qint64 first = asked.captured(1).toLongLong();
    const qint64 last = asked.captured(2).isEmpty() ? bytes.size() - 1
                                                    : std::min<qint64>(asked.captured(2).toLongLong(), bytes.size() - 1);
    if (first >= bytes.size() || first > last) {
        response.status = 416;
        addHeader(response, "Content-Range", "bytes */" + QByteArray::number(bytes.size()));
        return response;
    }
    response.status = 206;
    response.raw = bytes.mid(first, last - first + 1);
    addHeader(response, "Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                                  '/' + QByteArray::number(bytes.size()));
    return response;
}

}  // namespace

void addMediaFileRoutes(TestService& service) {
    service.addRoute("GET", "/test-media/:name",
                     [&service](ServiceRequest& request) { return mediaFile(service, request); }, RouteAuth::Open);
    service.addRoute("GET", "/api/media/:name", [&service](ServiceRequest& request) { return mediaFile(service, request); });
}

}  // namespace velto
