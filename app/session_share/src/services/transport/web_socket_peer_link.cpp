#include "session_share/src/services/transport/web_socket_peer_link.h"

#include "session_share/src/models/pairing_exception.h"

#include <QPointer>
#include <stdexcept>

namespace velto {

WebSocketPeerLink::WebSocketPeerLink(std::unique_ptr<QWebSocket> socket) : socket_(socket.release()) {
    socket_->setMaxAllowedIncomingMessageSize(quint64(maxIncomingMessage));
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &WebSocketPeerLink::received);
    connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &WebSocketPeerLink::failed);
    connect(socket_.get(), &QWebSocket::disconnected, this, &WebSocketPeerLink::ended);
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        open_ = false;
        disconnected_.complete();
        endIncoming();
    }
}

WebSocketPeerLink::~WebSocketPeerLink() {
    // A close still waiting for the closing handshake ends here, while this link is whole.
    destroying_ = true;
    disconnect(socket_.get(), nullptr, this, nullptr);
    socket_->abort();
    disconnected_.complete();
}

void WebSocketPeerLink::sendText(const QString& text) {
    if (open_) socket_->sendTextMessage(text);
}

QCoro::Task<> WebSocketPeerLink::close() {
    if (!open_) co_return;
    open_ = false;
    socket_->close();
    try {
        auto waiting = disconnected_.wait(closeWait);
        co_await waiting;
    } catch (const std::exception&) {
        // A peer that does not answer the closing handshake is left behind.
    }
    if (destroying_) co_return;
    disconnect(socket_.get(), nullptr, this, nullptr);
    socket_->abort();
    endIncoming();
}

void WebSocketPeerLink::received(const QString& text) {
    if (auto frame = WireMessage::tryParse(text)) addFrame(std::move(*frame));
}

void WebSocketPeerLink::failed(QAbstractSocket::SocketError error) {
    // A peer that goes away ends the link (disconnected follows); that is no error of the link.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    addError(std::make_exception_ptr(std::runtime_error(socket_->errorString().toStdString())));
}

void WebSocketPeerLink::ended() {
    open_ = false;
    QPointer<WebSocketPeerLink> self(this);
    // Too large a message is what a tampered link would send: the link ends as if a frame did
    // not open.
    if (socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        addError(std::make_exception_ptr(PairingException(oversizeSentence)));
    if (!self) return;
    disconnected_.complete();
    if (self) endIncoming();
}

}  // namespace velto
