#pragma once
// The local test service: an HTTP and WebSocket server on 127.0.0.1 that serves, in memory,
// the routes the client's tests use. Tests construct one and point the client at `baseUrl()`;
// the program velto_test_service runs one for drivers and local runs. Each feature adds its
// routes in routes/<feature>_routes.cpp (see routes/feature_routes.h).
#include "device_registry.h"
#include "service_fault.h"
#include "service_route.h"
#include "socket_hub.h"
#include <QAbstractHttpServer>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <functional>

class QTcpSocket;
class QTimer;

namespace velto {

// One call as the service received it; `status` is the answer given (0 while none was, or
// when the connection was dropped; 101 for an accepted WebSocket upgrade).
struct LoggedRequest {
    QString method;
    QString path;
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    int status = 0;
    quint16 clientPort = 0;  // the caller's end of the connection that carried the call
};

class TestService : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Registers every feature's routes and socket endpoints.
    explicit TestService(QObject* parent = nullptr);
    ~TestService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be had.
    bool start(quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;

    // Routes are tried in the order they were added. A `Device` route answers 401 unless the
    // call carries "Authorization: Bearer <token>" of a registered device.
    void addRoute(const QString& method, const QString& pattern, RouteHandler handler,
                  RouteAuth auth = RouteAuth::Device);
    // "/ws/<name>"; on `Device` endpoints the token comes from the "token" query item or the
    // bearer header.
    void addSocketEndpoint(const QString& name, SocketHandler onOpen,
                           RouteAuth auth = RouteAuth::Device);

    DeviceRegistry& devices() { return devices_; }
    SocketHub& sockets() { return sockets_; }
    // A feature's in-memory data, one JSON value per name (null until first written).
    Json& store(const QString& name) { return stores_[name]; }

    // Keeps the devices and the feature data in "<folder>/service.json": loads it now and
    // writes it after every answered call, so a local run can stop and start again.
    bool keepDataIn(const QString& folder);
    // Data that a feature holds outside the stores, kept with them under `name`: `save` gives
    // it as JSON, `load` takes back what was kept.
    void keepAlongside(const QString& name, std::function<Json()> save, std::function<void(const Json&)> load);

    const QList<LoggedRequest>& requests() const { return log_; }
    QList<LoggedRequest> requestsTo(const QString& method, const QString& path) const;
    void clearRequests() { log_.clear(); }

    // Every later call whose method and path match (`method` "*" for any) meets the fault,
    // before its token is checked, as a failing gateway would answer.
    void injectFault(const QString& method, const QString& pattern, const ServiceFault& fault);
    void clearFaults() { faults_.clear(); }
    // Answers every call that a delay fault holds back now, as if its delay had passed.
    void answerDelayed();
    // Calls a delay fault holds back now, on connections still open.
    int heldCalls() const;

    // Calls to a test service of this process that are on their way: sent by the shared HTTP
    // client and not read back yet, less those a delay fault holds back on purpose. Every
    // wait that moves the virtual clock lets them end first (wire_watch.h).
    static int callsOnTheWire();

signals:
    void requestLogged(int index);
    void requestAnswered(int index);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        QString method;
        RoutePattern pattern;
        RouteHandler handler;
        RouteAuth auth;
    };
    struct Fault {
        QString method;
        RoutePattern pattern;
        ServiceFault fault;
    };
    struct PendingSocket {
        QString name;
        QUrlQuery query;
        std::optional<ServiceDevice> device;
    };

    ServiceRequest recordOf(const QHttpServerRequest& request) const;
    int log(const ServiceRequest& request);
    std::optional<ServiceFault> takeFault(const ServiceRequest& request);
    ServiceResponse dispatch(ServiceRequest& request);
    void answer(QTcpSocket* socket, int logIndex, const ServiceRequest& request,
                const ServiceResponse& response);
    bool acceptUpgrade(const ServiceRequest& request, QTcpSocket* socket);
    void takeSockets();
    void answerHeld(QTimer* timer);
    void saveData() const;

    quint16 port_ = 0;
    QList<Route> routes_;
    QList<Fault> faults_;
    // Calls a delay fault holds back, each with the timer that answers it.
    struct HeldCall {
        QTimer* timer;
        QPointer<QTcpSocket> socket;
        int logIndex;
        ServiceRequest request;
        std::optional<ServiceResponse> made;  // a late answer, made when the call came
    };
    QList<HeldCall> held_;
    QList<LoggedRequest> log_;
    DeviceRegistry devices_;
    SocketHub sockets_;
    QHash<QString, Json> stores_;
    QHash<quint16, PendingSocket> pendingSockets_;  // by the client's port, until the socket is up
    int upgradeRefusal_ = 0;  // the status missingHandler gives a refused upgrade
    QString dataFile_;        // empty while the data lives in memory only
    struct KeptPart {
        std::function<Json()> save;
        std::function<void(const Json&)> load;
    };
    QHash<QString, KeptPart> keptParts_;
};

}  // namespace velto
