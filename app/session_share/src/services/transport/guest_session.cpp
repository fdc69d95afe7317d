/*
 * Dials the host and port of a session code over WebSocket and returns the open socket as a peer
 * link. The socket's signals settle one shared completion: connected completes it, an error or a
 * disconnect fails it, and the coroutine waits for it no longer than the timeout. A failed or
 * overdue attempt aborts the socket and surfaces as a PairingException that carries the cause.
 */
#include "session_share/src/services/transport/guest_session.h"

#include "session_share/src/models/pairing_exception.h"
#include "toolkit_core/src/tasks.h"

#include <QHostAddress>
#include <QUrl>
#include <QWebSocket>
#include <stdexcept>

namespace velto {

namespace {

QString unreachable(const SessionPayload& payload) {
    return QStringLiteral("Could not reach ") + payload.hostName + QStringLiteral(" at ") + payload.host +
           QStringLiteral(". Make sure both devices are on the same Wi-Fi network, and that the network allows "
                          "devices to talk to each other.");
}

// Test runs must never dial out of the machine, whatever code a test hands them.
bool dialAllowed(const QString& host) {
    static const bool testRun = qEnvironmentVariableIsSet("VELTO_TEST");
    return !testRun || QHostAddress(host).isLoopback();
}

}  // namespace

QCoro::Task<std::unique_ptr<WebSocketPeerLink>> GuestSession::connect(SessionPayload payload,
                                                                      std::chrono::milliseconds timeout) {
    if (!dialAllowed(payload.host))
        throw PairingException(unreachable(payload),
                               std::make_exception_ptr(std::runtime_error("test runs dial loopback addresses only")));

    // Deleted later: a failure may come from inside one of the socket's own signals.
    std::unique_ptr<QWebSocket, QScopedPointerDeleteLater> socket(new QWebSocket);
    socket->setMaxAllowedIncomingMessageSize(quint64(WebSocketPeerLink::maxIncomingMessage));
    auto ready = std::make_shared<Completion<>>();
    // Context object for the three connections below: they end with it, and they can be cut as a
    // group without touching others on the socket.
    QObject watch;
    QObject::connect(socket.get(), &QWebSocket::connected, &watch, [ready] { ready->complete(); });
    QObject::connect(socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &watch,
                     [ready, raw = socket.get()](QAbstractSocket::SocketError) {
                         ready->fail(std::make_exception_ptr(std::runtime_error(raw->errorString().toStdString())));
                     });
    QObject::connect(socket.get(), &QWebSocket::disconnected, &watch, [ready] {
        ready->fail(std::make_exception_ptr(std::runtime_error("the host closed the connection")));
    });

    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(payload.host);
    url.setPort(payload.port);
    socket->open(url);

    std::exception_ptr failure;
    try {
        auto waiting = ready->wait(timeout);
        co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cut before the abort, which can itself emit disconnected, and before the hand-over, so the
    // link's socket no longer reports to this attempt.
    QObject::disconnect(socket.get(), nullptr, &watch, nullptr);
    if (failure) {
        socket->abort();
        throw PairingException(unreachable(payload), failure);
    }
    // The link takes a plain unique_ptr, so ownership moves by release and the deferred deleter no
    // longer applies.
    auto link = std::make_unique<WebSocketPeerLink>(std::unique_ptr<QWebSocket>(socket.release()));
    co_return std::move(link);
}

}  // namespace velto
