#pragma once
// The WebSocket side of the test service: the endpoints features register ("/ws/<name>"), the
// sockets open on them, and pushing frames to them from a test or a route.
#include "service_route.h"
#include <QObject>
#include <QWebSocket>
#include <memory>
#include <vector>

namespace velto {

// One open socket and what its upgrade request carried.
struct SocketPeer {
    QString name;                         // the endpoint: "events" for "/ws/events"
    QUrlQuery query;
    std::optional<ServiceDevice> device;  // on endpoints that need a token
    QWebSocket* socket = nullptr;         // owned by the hub; gone after `closed`
};

// Called once per new socket; it connects to the socket's signals for what the client sends.
using SocketHandler = std::function<void(const SocketPeer&)>;

class SocketHub : public QObject {
    Q_OBJECT
public:
    struct Endpoint {
        SocketHandler onOpen;
        RouteAuth auth = RouteAuth::Device;
    };

    ~SocketHub() override;

    void addEndpoint(const QString& name, SocketHandler onOpen, RouteAuth auth);
    const Endpoint* endpoint(const QString& name) const;

    void adopt(std::unique_ptr<QWebSocket> socket, SocketPeer peer);
    // The open sockets, of one endpoint or (empty name) of all.
    QList<SocketPeer> open(const QString& name = {}) const;
    // Sends a text frame to every open socket of the endpoint (of one member when userId > 0);
    // gives how many sockets it went to.
    int push(const QString& name, const QString& text, qint64 userId = 0);
    void closeAll();

signals:
    void opened(const QString& name);
    void closed(const QString& name);

private:
    void forget(QWebSocket* socket);

    QMap<QString, Endpoint> endpoints_;
    std::vector<std::pair<std::unique_ptr<QWebSocket>, SocketPeer>> sockets_;
};

}  // namespace velto
