#pragma once
// A relay in front of the local test service that lets what clients send through only as far
// as the test allows, so an upload trickles or stalls at the pace the test sets; the service's
// answers come back at once. A client pointed at baseUrl() reaches the service through it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <vector>

class QTcpSocket;

namespace velto {

class UploadThrottle : public QObject {
    Q_OBJECT
public:
    explicit UploadThrottle(quint16 servicePort, QObject* parent = nullptr);
    ~UploadThrottle() override;

    // Listens on a free port of 127.0.0.1; false when none can be had.
    bool start();
    // "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;

    // Lets `bytes` more of what the clients send through, over all their connections.
    void allow(qint64 bytes);
    // Lets everything through from now on.
    void open();
    qint64 allowed() const { return allowed_; }
    qint64 passed() const { return passed_; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> service;
    };
    void take();
    void pump();

    QTcpServer server_;
    quint16 servicePort_;
    qint64 allowed_ = 0;
    qint64 passed_ = 0;
    bool open_ = false;
    std::vector<Link> links_;
};

}  // namespace velto
