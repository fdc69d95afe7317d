/*
 * Serves HTTP and WebSocket on the loopback address from inside the test process. Each request
 * enters at handleRequest(), which logs it and then settles an upgrade, applies an injected fault
 * or has dispatch() run a route; answer() writes the reply to the socket by hand. A log entry
 * starts with status 0, and its index travels with the call so that the status can be filled in
 * later. Accepted upgrades wait under the client's port until takeSockets() hands the open socket
 * to the hub.
 */
#include "test_service.h"

#include "api_client/src/shared_http.h"
#include "routes/feature_routes.h"
#include "wire_watch.h"
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace velto {

namespace {

// Gives the upper-case names that routes and faults are stored under, so that they can be compared
// directly.
QString methodName(QHttpServerRequest::Method method) {
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// A code that isn't listed, such as the 405 from dispatch(), goes out with the word "Status";
// clients go by the number.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Acknowledges each piece of a call as it arrives. The client writes a body in pieces, each one
// only once the one before was acknowledged (Nagle), and the kernel otherwise holds back that
// acknowledgement for 40 ms: every upload after a connection's first would wait that long.
class QuickAckServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    // Replaces Qt's own handling of a new connection, so it must also queue the socket itself:
    // without addPendingConnection() the HTTP server would never learn of it.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
#ifdef Q_OS_LINUX
        // Linux does not keep quick acknowledgement on for good, so it is set again whenever data
        // arrives. With the socket as context the connection ends with it, and the descriptor is
        // not used afterwards.
        connect(socket, &QTcpSocket::readyRead, socket, [descriptor] {
            const int on = 1;
            setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        });
#endif
        addPendingConnection(socket);
    }
};

// The services alive in this process, for the count of calls on their way.
QList<const TestService*>& liveServices() {
    static QList<const TestService*> services;
    return services;
}

const QString kSocketPrefix = "/ws/";
const QString kSignInFirst = "sign in first";

}  // namespace

TestService::TestService(QObject* parent) : QAbstractHttpServer(parent) {
    // Qt hands over upgraded sockets only while this signal has a receiver.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TestService::takeSockets);
    // These routes come first in the list and dispatch() takes the first match, so a route added
    // later for the same method and path is not reached.
    addFeatureRoutes(*this);
    liveServices().append(this);
    testing_support::callsOnTheWireCount() = &TestService::callsOnTheWire;
}

// Taken off the list so that callsOnTheWire() does not follow a pointer to a destroyed service.
TestService::~TestService() { liveServices().removeOne(this); }

// Counts only held calls whose client is still connected; one whose client left gets no answer and
// is no longer on its way.
int TestService::heldCalls() const {
    return int(std::count_if(held_.begin(), held_.end(), [](const HeldCall& call) {
        return call.socket && call.socket->state() == QAbstractSocket::ConnectedState;
    }));
}

int TestService::callsOnTheWire() {
    int held = 0;
    for (const TestService* service : liveServices()) held += service->heldCalls();
    // A held call waits on the service, not on the wire: 3 busy and 1 held give 2. Calls from
    // other clients can be held without counting as busy, so the result is kept from going below
    // 0.
    return std::max(0, SharedHttp::client().busy() - held);
}

// Port 0 lets the system pick a free one, which is why the port is read back only after listening.
// Gives false when the port can't be had.
bool TestService::start(quint16 port) {
    auto* server = new QuickAckServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    bind(server);
    port_ = server->serverPort();
    return true;
}

QString TestService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void TestService::addRoute(const QString& method, const QString& pattern, RouteHandler handler,
                           RouteAuth auth) {
    routes_.append(Route{method.toUpper(), RoutePattern(pattern), std::move(handler), auth});
}

void TestService::addSocketEndpoint(const QString& name, SocketHandler onOpen, RouteAuth auth) {
    sockets_.addEndpoint(name, std::move(onOpen), auth);
}

// Compares exactly: the method must be in upper case, and the path decoded and without its query.
QList<LoggedRequest> TestService::requestsTo(const QString& method, const QString& path) const {
    QList<LoggedRequest> found;
    for (const LoggedRequest& entry : log_) {
        if (entry.method == method && entry.path == path) found.append(entry);
    }
    return found;
}

void TestService::injectFault(const QString& method, const QString& pattern,
                              const ServiceFault& fault) {
    faults_.append(Fault{method.toUpper(), RoutePattern(pattern), fault});
}

ServiceRequest TestService::recordOf(const QHttpServerRequest& request) const {
    ServiceRequest record;
    record.method = methodName(request.method());
    record.path = request.url().path();
    // Patterns are matched against the encoded path, where an escaped slash (%2F) inside a
    // parameter can't be mistaken for a separator.
    record.encodedPath = request.url().path(QUrl::FullyEncoded);
    record.query = QUrlQuery(request.url());
    record.headers = request.headers();
    record.body = request.body();
    record.json = json::parse(record.body).value_or(Json());
    return record;
}

// Adds the entry with status 0 and gives its index. An index is handed on rather than a reference,
// since a later append may move the entries.
int TestService::log(const ServiceRequest& request) {
    log_.append(LoggedRequest{request.method, request.path, request.query, request.headers,
                              request.body, 0});
    const int index = int(log_.size()) - 1;
    emit requestLogged(index);
    return index;
}

// Gives the first fault that fits the call. A count of 2 goes to 1 and then to 0, where the fault
// is removed; one whose count isn't above 0 is not counted down and stays.
std::optional<ServiceFault> TestService::takeFault(const ServiceRequest& request) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->method != "*" && it->method != request.method) continue;
        if (!it->pattern.match(request.encodedPath)) continue;
        // Copied before the entry may be erased.
        const ServiceFault fault = it->fault;
        if (it->fault.remaining > 0 && --it->fault.remaining == 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

// Returns true once the call is answered, held, dropped or accepted as an upgrade; false leaves a
// refused upgrade to missingHandler().
bool TestService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    ServiceRequest record = recordOf(request);
    const int index = log(record);
    log_[index].clientPort = socket->peerPort();
    // Upgrades are settled before faults are looked up, so they neither meet a fault nor use up
    // its count.
    if (record.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        const bool accepted = acceptUpgrade(record, socket);
        if (accepted) log_[index].status = 101;
        return accepted;
    }
    const std::optional<ServiceFault> fault = takeFault(record);
    if (fault && fault->kind == ServiceFault::Kind::Drop) {
        socket->abort();
        return true;
    }
    if (fault && fault->kind == ServiceFault::Kind::Status) {
        ServiceResponse response = ServiceResponse::json(fault->body, fault->status);
        if (fault->retryAfterSeconds) {
            response.headers.append(
                qMakePair(QByteArray("Retry-After"), QByteArray::number(*fault->retryAfterSeconds)));
        }
        answer(socket, index, record, response);
        return true;
    }
    if (fault && (fault->kind == ServiceFault::Kind::Delay || fault->kind == ServiceFault::Kind::Late)) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        std::optional<ServiceResponse> made;
        // Late runs the route now and holds back only the answer; Delay runs it when the call is
        // released. If the client leaves in between, a Late call has had its effect and a Delay
        // call has none.
        if (fault->kind == ServiceFault::Kind::Late) made = dispatch(record);
        held_.append(HeldCall{timer, socket, index, record, std::move(made)});
        connect(timer, &QTimer::timeout, this, [this, timer] { answerHeld(timer); });
        timer->start(fault->delay);
        return true;
    }
    answer(socket, index, record, dispatch(record));
    return true;
}

// Tries the routes in the order they were added. A path that matches only under other methods
// gives 405, and one that matches nowhere gives 404.
ServiceResponse TestService::dispatch(ServiceRequest& request) {
    bool pathKnown = false;
    for (const Route& route : routes_) {
        const auto params = route.pattern.match(request.encodedPath);
        if (!params) continue;
        pathKnown = true;
        if (route.method != request.method) continue;
        request.params = *params;
        // Open routes learn the caller too when it sent a valid token, but refuse no one.
        request.device = devices_.byToken(request.bearerToken());
        if (route.auth == RouteAuth::Device && !request.device) {
            return ServiceResponse::error(401, kSignInFirst);
        }
        return route.handler(request);
    }
    return pathKnown ? ServiceResponse::error(405, "method not allowed")
                     : ServiceResponse::error(404, "not found");
}

void TestService::answer(QTcpSocket* socket, int logIndex, const ServiceRequest& request,
                         const ServiceResponse& response) {
    // A null JSON body means that the raw bytes are the answer.
    const QByteArray body = response.body.is_null() ? response.raw : json::dump(response.body);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    if (!response.body.is_null()) head += "Content-Type: application/json\r\n";
    // Without a length, the client can tell the end of the body only by the connection closing,
    // which is done below.
    if (response.unsized) head += "Connection: close\r\n";
    else head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    // With a 10-byte body and stallAfter at 4, a sized answer announces 10 bytes and sends 4, so
    // the client is left waiting for the rest.
    if (request.method != "HEAD") socket->write(response.stallAfter ? body.left(*response.stallAfter) : body);
    if (response.unsized) socket->disconnectFromHost();
    if (logIndex < log_.size()) log_[logIndex].status = response.status;
    // Saved after the route has made its changes and before the signal, so a listener finds the
    // folder up to date.
    if (!dataFile_.isEmpty()) saveData();
    emit requestAnswered(logIndex);
}

void TestService::answerHeld(QTimer* timer) {
    const auto found = std::find_if(held_.begin(), held_.end(), [timer](const HeldCall& call) { return call.timer == timer; });
    if (found == held_.end()) return;
    HeldCall call = *found;
    // Taken off the list before answering, because the route and the signals run other code that
    // may come back here; a second attempt for the same timer then finds nothing.
    held_.erase(found);
    // This may be running inside the timer's own signal, so the timer is deleted later by the
    // event loop.
    timer->deleteLater();
    if (!call.socket || call.socket->state() != QAbstractSocket::ConnectedState) return;
    answer(call.socket, call.logIndex, call.request, call.made ? std::move(*call.made) : dispatch(call.request));
}

// Answers the held calls at once, oldest first. Each pass removes the first entry, which is what
// ends the loop.
void TestService::answerDelayed() {
    while (!held_.isEmpty()) answerHeld(held_.first().timer);
}

bool TestService::acceptUpgrade(const ServiceRequest& request, QTcpSocket* socket) {
    // Remembers the reason for missingHandler(), which writes the refusal. It starts at 404 for
    // each upgrade, so a 401 from an earlier one can't carry over.
    upgradeRefusal_ = 404;
    if (!request.path.startsWith(kSocketPrefix)) return false;
    const QString name = request.path.mid(kSocketPrefix.size());
    const SocketHub::Endpoint* endpoint = sockets_.endpoint(name);
    if (!endpoint) return false;
    PendingSocket pending{name, request.query, std::nullopt};
    if (endpoint->auth == RouteAuth::Device) {
        QString token = request.query.queryItemValue("token", QUrl::FullyDecoded);
        // The token in the address comes first, and the header is the fallback.
        if (token.isEmpty()) token = request.bearerToken();
        pending.device = devices_.byToken(token);
        if (!pending.device) {
            upgradeRefusal_ = 401;
            return false;
        }
    }
    // The client's port identifies the connection on this one host, and the finished WebSocket
    // still reports it, so takeSockets() can find these details again.
    pendingSockets_.insert(socket->peerPort(), pending);
    return true;
}

void TestService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Only refused upgrades get here: every other call is answered by handleRequest.
    const ServiceRequest record = recordOf(request);
    const ServiceResponse response = upgradeRefusal_ == 401
                                         ? ServiceResponse::error(401, kSignInFirst)
                                         : ServiceResponse::error(404, "not found");
    // The refused upgrade was logged just before, so its entry is the last one.
    int index = int(log_.size()) - 1;
    answer(socket, index, record, response);
}

void TestService::takeSockets() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket) return;
        const auto found = pendingSockets_.constFind(socket->peerPort());
        // No accepted upgrade is noted for this port, so the endpoint is unknown and the socket is
        // closed.
        if (found == pendingSockets_.constEnd()) {
            socket->close();
            continue;
        }
        // Copied out before the note is erased. The socket pointer stays null here because adopt()
        // fills it in.
        SocketPeer peer{found->name, found->query, found->device, nullptr};
        pendingSockets_.erase(found);
        sockets_.adopt(std::move(socket), peer);
    }
}

}  // namespace velto
