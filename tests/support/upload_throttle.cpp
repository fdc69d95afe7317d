#include "upload_throttle.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace velto {

namespace {

// What waits for the test's allowance stays in the kernel rather than here: the client's
// writes, and so its upload progress, stop while nothing is let through.
constexpr qint64 kThrottleWindow = 16384;

}  // namespace

UploadThrottle::UploadThrottle(quint16 servicePort, QObject* parent) : QObject(parent), servicePort_(servicePort) {
    connect(&server_, &QTcpServer::newConnection, this, &UploadThrottle::take);
}

UploadThrottle::~UploadThrottle() {
    for (const Link& link : links_) {
        if (link.client) link.client->abort();
        if (link.service) link.service->abort();
    }
}

bool UploadThrottle::start() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) return false;
#ifdef Q_OS_LINUX
    // Accepted connections take this receive buffer and a segment size of an ordinary network
    // rather than of the loopback's (64 KB): the client's kernel then keeps as little unsent as
    // it would on a slow line, and its writes, which are its upload's progress, follow the pace.
    const int size = int(kThrottleWindow);
    setsockopt(int(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const int segment = 1400;
    setsockopt(int(server_.socketDescriptor()), IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
#endif
    return true;
}

QString UploadThrottle::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void UploadThrottle::allow(qint64 bytes) {
    allowed_ += bytes;
    pump();
}

void UploadThrottle::open() {
    open_ = true;
    pump();
}

void UploadThrottle::take() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setReadBufferSize(kThrottleWindow);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* service = new QTcpSocket(this);
        service->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        service->connectToHost(QHostAddress::LocalHost, servicePort_);
        links_.push_back(Link{client, service});
        connect(client, &QTcpSocket::readyRead, this, &UploadThrottle::pump);
        connect(service, &QTcpSocket::readyRead, client, [client, service] { client->write(service->readAll()); });
        connect(client, &QTcpSocket::disconnected, service, [service] { service->disconnectFromHost(); });
        connect(service, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(service, &QTcpSocket::disconnected, service, &QObject::deleteLater);
    }
    pump();
}

void UploadThrottle::pump() {
    std::erase_if(links_, [](const Link& link) { return !link.client || !link.service; });
    for (const Link& link : links_) {
        while (link.client->bytesAvailable() > 0 && (open_ || passed_ < allowed_)) {
            const qint64 room = open_ ? link.client->bytesAvailable() : std::min(link.client->bytesAvailable(), allowed_ - passed_);
            const QByteArray bytes = link.client->read(room);
            if (bytes.isEmpty()) break;
            link.service->write(bytes);
            passed_ += bytes.size();
        }
    }
}

}  // namespace velto
