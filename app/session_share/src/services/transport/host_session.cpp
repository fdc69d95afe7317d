/*
 * Runs a TCP server that sorts connections by their request head and turns WebSocket upgrades into
 * guest links. An accepted connection sits in waiting_ until its head is whole, then is either
 * refused or moved to handshaking_ and given to upgrades_. Once upgraded it is queued in guests_,
 * where takeGuest picks up the oldest first. Whenever a connection changes hands, its handlers,
 * list entry and timer must go with the old stage, or two stages would act on one socket. After
 * open_ turns false no further guest is queued.
 */
#include "session_share/src/services/transport/host_session.h"

#include "e2e/src/session_handshake.h"
#include "e2e/src/velto_e2e.h"
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/transport/web_socket_peer_link.h"

#include <QTcpSocket>
#include <utility>
#include <stdexcept>

namespace velto {

namespace {

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

// Whether a complete request head asks for a WebSocket: an "Upgrade" header naming websocket.
bool asksForWebSocket(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        if (line.left(colon).trimmed().toLower() != "upgrade") continue;
        // A substring is enough, since the header may list several protocols. "Upgrade: WebSocket"
        // passes through the lower-casing.
        if (line.mid(colon + 1).toLower().contains("websocket")) return true;
    }
    return false;
}

}  // namespace

QCoro::Task<std::unique_ptr<HostSession>> HostSession::start(QString countryCode, QString hostName,
                                                             QString hostAddress, QHostAddress bind) {
    auto server = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose, so the payload can only be built after listen has succeeded
    // and the real port is known.
    if (!server->listen(bind, 0))
        throw std::runtime_error("could not open the session server: " + server->errorString().toStdString());
    SessionPayload payload = newPayload(countryCode, hostName, hostAddress, int(server->serverPort()));
    std::unique_ptr<HostSession> session(new HostSession(std::move(payload), std::move(server)));
    co_return std::move(session);
}

SessionPayload HostSession::newPayload(const QString& countryCode, const QString& hostName,
                                       const QString& hostAddress, int port) {
    SessionPayload payload;
    payload.host = hostAddress;
    payload.port = port;
    payload.salt = ContactHasher::encodeSalt(ContactHasher::newSalt());
    payload.token = randomToken();
    payload.hostName = hostName;
    payload.countryCode = countryCode;
    payload.sessionKey = SessionHandshake::newSessionKey();
    return payload;
}

QString HostSession::randomToken() {
    // Drawn by rejection from bytes below the largest multiple of the alphabet's size, so each
    // character is equally likely.
    const int size = int(tokenAlphabet.size());
    // With the 31 characters of the alphabet, 256 % 31 is 8 and the limit is 248. Byte 247 gives
    // index 30, the '9', while 248 to 255 are dropped; otherwise the first eight characters would
    // come up more often.
    const int limit = 256 - 256 % size;
    QString token;
    while (token.size() < tokenLength) {
        // Twice the needed bytes are drawn, so one round is usually enough; the outer loop draws
        // again when too many were rejected.
        for (char byte : VeltoE2e::randomBytes(tokenLength * 2)) {
            const int value = quint8(byte);
            if (value < limit && token.size() < tokenLength) token.append(tokenAlphabet[value % size]);
        }
    }
    return token;
}

HostSession::HostSession(SessionPayload payload, std::unique_ptr<QTcpServer> server)
    : payload_(std::move(payload)),
      server_(std::move(server)),
      upgrades_(QStringLiteral("Velto session"), QWebSocketServer::NonSecureMode) {
    connect(server_.get(), &QTcpServer::newConnection, this, &HostSession::acceptConnections);
    connect(server_.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        if (open_) emit guestFailed(std::make_exception_ptr(std::runtime_error(server_->errorString().toStdString())));
    });
    connect(&upgrades_, &QWebSocketServer::newConnection, this, &HostSession::upgraded);
    connect(&upgrades_, &QWebSocketServer::serverError, this, [this](QWebSocketProtocol::CloseCode) {
        if (open_) emit guestFailed(std::make_exception_ptr(std::runtime_error(upgrades_.errorString().toStdString())));
    });
}

HostSession::~HostSession() {
    // Set first, so that an error raised while closing is not emitted as guestFailed.
    open_ = false;
    server_->close();
    upgrades_.close();
}

std::unique_ptr<PeerLink> HostSession::takeGuest() {
    if (guests_.empty()) return nullptr;
    std::unique_ptr<PeerLink> guest = std::move(guests_.front());
    guests_.pop_front();
    return guest;
}

QCoro::Task<> HostSession::dispose() {
    if (!open_) co_return;
    open_ = false;
    server_->close();
    upgrades_.close();
    // Connections still waiting for their request head or their handshake go.
    for (const QPointer<QTcpSocket>& socket : std::exchange(waiting_, {}) + std::exchange(handshaking_, {})) {
        if (!socket) continue;
        // Our disconnected handler must not run for a socket that is being dropped here, as it
        // would schedule the deletion as well.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    headTimers_.clear();
    emit guestsClosed();
}

void HostSession::acceptConnections() {
    // One signal may stand for several connections, so the queue is drained.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (!open_) {
            refuse(socket);
            continue;
        }
        // Connections that never finish their head or handshake would hold sockets for good.
        if (unfinished() >= maxUnfinished) {
            refuse(socket);
            continue;
        }
        waiting_.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            waiting_.removeAll(socket);
            headTimers_.erase(socket);
            socket->deleteLater();
        });
        headTimers_[socket] = Timer::singleShot(
            headWait,
            [this, socket] {
                headTimers_.erase(socket);
                if (!waiting_.removeAll(socket)) return;
                disconnect(socket, nullptr, this, nullptr);
                socket->abort();
                socket->deleteLater();
            },
            socket);
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        inspect(socket);
    }
}

// Looks at the request head without taking it from the socket, so the WebSocket server can
// read the handshake itself.
void HostSession::inspect(QTcpSocket* socket) {
    // The extra four bytes leave room for the blank line after a head of exactly 16384 bytes.
    // Without an end mark, 16384 bytes still wait for more, while 16385 are refused.
    const QByteArray head = socket->peek(maxRequestHead + headEnd.size());
    const qsizetype end = head.indexOf(headEnd);
    if (end < 0 && head.size() <= maxRequestHead) return;  // the rest of the head is on its way
    // From here the socket belongs to refuse or to the WebSocket server. A readyRead handler left
    // in place would inspect it again in the middle of the handshake, and the head timer would
    // abort it.
    disconnect(socket, nullptr, this, nullptr);
    waiting_.removeAll(socket);
    headTimers_.erase(socket);
    if (!open_ || end < 0 || !asksForWebSocket(head.left(end))) {
        refuse(socket);
        return;
    }
    // Listed before the hand-over, because adoptConnection looks the connection up here once the
    // upgrade is done.
    handshaking_.append(socket);
    upgrades_.handleConnection(socket);
}

qsizetype HostSession::unfinished() {
    waiting_.removeIf([](const QPointer<QTcpSocket>& socket) { return socket.isNull(); });
    // inspect took our handlers off these sockets, so a handshake that failed is noticed only
    // here. Without this sweep dead connections would use up the 32 places.
    handshaking_.removeIf([](const QPointer<QTcpSocket>& socket) {
        return socket.isNull() || socket->state() == QAbstractSocket::UnconnectedState;
    });
    return waiting_.size() + handshaking_.size();
}

void HostSession::refuse(QTcpSocket* socket) {
    disconnect(socket, nullptr, this, nullptr);
    socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the pending answer has been written, so the socket must outlive this call.
    socket->disconnectFromHost();
    // A socket that is already unconnected may have sent its disconnected signal, and waiting for
    // another would leave it undeleted.
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
    else connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// The connection under an upgraded socket is still the TCP server's child; it moves to the
// socket, so that the link lives as long as its taker keeps it and no longer.
void HostSession::adoptConnection(QWebSocket* socket) {
    handshaking_.removeIf([](const QPointer<QTcpSocket>& connection) { return connection.isNull(); });
    for (qsizetype i = 0; i < handshaking_.size(); ++i) {
        QTcpSocket* connection = handshaking_[i];
        // All these connections share the server's port, so the peer's address and port together
        // tell them apart.
        if (connection->peerPort() != socket->peerPort() || connection->peerAddress() != socket->peerAddress()) continue;
        connection->setParent(socket);
        handshaking_.removeAt(i);
        return;
    }
}

void HostSession::upgraded() {
    while (QWebSocket* raw = upgrades_.nextPendingConnection()) {
        // Detached from the WebSocket server so that the unique_ptr is the only owner; otherwise
        // the server would delete the socket along with itself.
        raw->setParent(nullptr);
        adoptConnection(raw);
        std::unique_ptr<QWebSocket> socket(raw);
        if (!open_) {
            // Upgraded after dispose: it never reaches the guests.
            socket->abort();
            socket.release()->deleteLater();
            continue;
        }
        // Queued before the signal, so a handler of guestArrived can call takeGuest at once.
        guests_.push_back(std::make_unique<WebSocketPeerLink>(std::move(socket)));
        emit guestArrived();
    }
}

}  // namespace velto
