#pragma once
// The records a route of the test service works with: the request it is handed and the answer
// it gives. Feature routes (routes/<feature>_routes.cpp) are written against these alone.
#include "platform/src/json.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

namespace velto {

// One registered device: what a bearer token stands for.
struct ServiceDevice {
    QString token;
    qint64 userId = 0;
    QString deviceId;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct ServiceRequest {
    QString method;                  // "GET", "POST", ...
    QString path;                    // "/api/messages/7", decoded
    QString encodedPath;             // as sent: routes split it before its segments are decoded
    QMap<QString, QString> params;   // from the route's pattern: {"id": "7"}
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;                 // as sent, never decoded
    Json json;                       // the body read as JSON; null when it is none
    std::optional<ServiceDevice> device;  // the caller, when its bearer token is registered

    // The first header of that name, in any letter case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The bearer token of "Authorization", or the empty text.
    QString bearerToken() const;
};

struct ServiceResponse {
    int status = 200;
    Json body;         // sent as JSON unless null
    QByteArray raw;    // sent as it stands when `body` is null
    HeaderList headers;
    // Sent without a length, the connection closed after the body (a server that streams).
    bool unsized = false;
    // Only this many bytes of the body are sent, and the connection is then held open silent.
    std::optional<qsizetype> stallAfter;

    static ServiceResponse json(Json body, int status = 200);
    // {"error": message}, the form the client reads a refusal in.
    static ServiceResponse error(int status, const QString& message);
    static ServiceResponse empty(int status = 200);
};

using RouteHandler = std::function<ServiceResponse(ServiceRequest&)>;

// Whether a route or socket endpoint needs a registered device's bearer token.
enum class RouteAuth { Open, Device };

// A path pattern such as "/api/messages/:id": literal segments and ":name" parameters.
class RoutePattern {
public:
    explicit RoutePattern(const QString& pattern);
    // The parameters, percent-decoded, when the percent-encoded `path` matches; none otherwise.
    std::optional<QMap<QString, QString>> match(const QString& path) const;
    const QString& text() const { return text_; }

private:
    QString text_;
    QStringList segments_;
};

}  // namespace velto
