#include "socket_hub.h"

namespace velto {

SocketHub::~SocketHub() {
    // Sockets still open say they disconnected while they are destroyed; by then the hub is
    // going too, so they must no longer reach it.
    for (auto& [socket, peer] : sockets_) socket->disconnect(this);
}

void SocketHub::addEndpoint(const QString& name, SocketHandler onOpen, RouteAuth auth) {
    endpoints_.insert(name, Endpoint{std::move(onOpen), auth});
}

const SocketHub::Endpoint* SocketHub::endpoint(const QString& name) const {
    const auto found = endpoints_.constFind(name);
    return found == endpoints_.constEnd() ? nullptr : &*found;
}

void SocketHub::adopt(std::unique_ptr<QWebSocket> socket, SocketPeer peer) {
    QWebSocket* raw = socket.get();
    peer.socket = raw;
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { forget(raw); });
    sockets_.emplace_back(std::move(socket), peer);
    if (const Endpoint* found = endpoint(peer.name); found && found->onOpen) found->onOpen(peer);
    emit opened(peer.name);
}

QList<SocketPeer> SocketHub::open(const QString& name) const {
    QList<SocketPeer> peers;
    for (const auto& [socket, peer] : sockets_) {
        if (name.isEmpty() || peer.name == name) peers.append(peer);
    }
    return peers;
}

int SocketHub::push(const QString& name, const QString& text, qint64 userId) {
    int sent = 0;
    for (const SocketPeer& peer : open(name)) {
        if (userId > 0 && (!peer.device || peer.device->userId != userId)) continue;
        peer.socket->sendTextMessage(text);
        ++sent;
    }
    return sent;
}

void SocketHub::closeAll() {
    for (const SocketPeer& peer : open()) peer.socket->close();
}

void SocketHub::forget(QWebSocket* socket) {
    for (auto it = sockets_.begin(); it != sockets_.end(); ++it) {
        if (it->first.get() != socket) continue;
        const QString name = it->second.name;
        // The socket is inside its own signal: let the event loop delete it.
        it->first.release()->deleteLater();
        sockets_.erase(it);
        emit closed(name);
        return;
    }
}

}  // namespace velto
