#pragma once
// The host's small WebSocket server on the local network, one per hosted session. Every
// WebSocket upgrade, on any path, becomes a guest link; any other request is answered 403. It
// also mints the parts of the first session code that belong to it: port, salt, token and key.
// It does not keep the links it hands out: their takers close them.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/transport/peer_link.h"
#include "toolkit_core/src/timers.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocketServer>
#include <chrono>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class HostSession : public QObject {
    Q_OBJECT
public:
    static inline const QString tokenAlphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    static constexpr int tokenLength = 8;
    // A request head larger than this is no WebSocket upgrade of ours.
    static constexpr qint64 maxRequestHead = 16 * 1024;
    // A connection whose request head is not whole by then is dropped; at most this many
    // connections wait for their head or their handshake at once, and more are refused with 403.
    static constexpr std::chrono::seconds headWait{10};
    static constexpr qsizetype maxUnfinished = 32;
    // Where the server listens: every IPv4 address, or loopback in test runs. Tests and the
    // client driver may set it.
    static inline QHostAddress bindAddress =
        qEnvironmentVariableIsSet("VELTO_TEST") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);

    // Binds the server on a port the system picks and mints the code. A bind failure is thrown
    // as std::runtime_error.
    static QCoro::Task<std::unique_ptr<HostSession>> start(QString countryCode, QString hostName, QString hostAddress,
                                                           QHostAddress bind = bindAddress);
    static SessionPayload newPayload(const QString& countryCode, const QString& hostName, const QString& hostAddress,
                                     int port);
    // A fresh session token: tokenLength characters of tokenAlphabet from a secure source.
    static QString randomToken();

    ~HostSession() override;

    const SessionPayload& payload() const { return payload_; }
    bool isOpen() const { return open_; }

    // The oldest accepted guest not taken yet, or null. guestArrived tells when one is there.
    std::unique_ptr<PeerLink> takeGuest();
    bool hasGuest() const { return !guests_.empty(); }

    // Stops the server and drops the connections it still holds; a second call does nothing.
    QCoro::Task<> dispose();

signals:
    void guestArrived();
    void guestFailed(std::exception_ptr error);
    void guestsClosed();

private:
    HostSession(SessionPayload payload, std::unique_ptr<QTcpServer> server);

    void acceptConnections();
    void inspect(QTcpSocket* socket);
    void refuse(QTcpSocket* socket);
    qsizetype unfinished();
    void upgraded();
    void adoptConnection(QWebSocket* socket);

    SessionPayload payload_;
    std::unique_ptr<QTcpServer> server_;
    QWebSocketServer upgrades_;
    QList<QPointer<QTcpSocket>> waiting_;      // accepted, their request head not read yet
    QList<QPointer<QTcpSocket>> handshaking_;  // handed to the WebSocket server, not upgraded yet
    std::map<QTcpSocket*, Timer> headTimers_;   // of the waiting connections
    std::deque<std::unique_ptr<PeerLink>> guests_;
    bool open_ = true;
};

}  // namespace velto
