#pragma once
// A plain session link over one WebSocket, on either side: the host's accepted guest or the
// guest's connection to the host. Each frame is one text message; binary messages and texts
// that are no frame are dropped, and the link stays open.
#include "session_share/src/services/transport/peer_link.h"
#include "toolkit_core/src/tasks.h"

#include <QWebSocket>
#include <chrono>
#include <memory>

namespace velto {

class WebSocketPeerLink : public PeerLink {
    Q_OBJECT
public:
    // The most one incoming message may hold; a larger one ends the link.
    static constexpr qint64 maxIncomingMessage = 8 * 1024 * 1024;
    // What the reader hears when a message over that size ended the link.
    static inline const QString oversizeSentence = QStringLiteral("The link was tampered with or broke. Join again.");
    // How long close waits for the peer's answer to the closing handshake.
    static constexpr std::chrono::seconds closeWait{2};

    // Takes an open socket.
    explicit WebSocketPeerLink(std::unique_ptr<QWebSocket> socket);
    ~WebSocketPeerLink() override;

    bool isOpen() const override { return open_; }
    void sendText(const QString& text) override;
    QCoro::Task<> close() override;

private:
    void received(const QString& text);
    void failed(QAbstractSocket::SocketError error);
    void ended();

    // Deleted later: the socket may be inside one of its own signals when the link goes.
    std::unique_ptr<QWebSocket, QScopedPointerDeleteLater> socket_;
    Completion<> disconnected_;
    bool open_ = true;
    bool destroying_ = false;
};

}  // namespace velto
