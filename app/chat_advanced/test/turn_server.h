#pragma once
// A TURN server (coturn) of a test's own on 127.0.0.1, with a private configuration and the
// local test service's relay secret; its clients reach it over UDP, or over TCP only.
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace velto::test {

inline quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

inline quint16 freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Its port and relay ports are chosen free; start() says whether it came up.
class TurnServer {
public:
    explicit TurnServer(bool tcpOnly = false) : tcpOnly(tcpOnly) {}

    // A few tries: a port found free may be taken before the server binds it.
    bool start() {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (startOnce()) return true;
        return false;
    }
    bool startOnce() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("turnserver"));
        if (program.isEmpty() || !dir.isValid()) return false;
        stop();
        port = tcpOnly ? freeTcpPort() : freeUdpPort();
        quint16 relays = freeUdpPort();
        while (port >= relays && port <= relays + 20) relays = freeUdpPort();
        QFile config(dir.filePath("turnserver.conf"));
        if (!config.open(QIODevice::WriteOnly)) return false;
        config.close();
        output.clear();
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{"-c", config.fileName(), "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
                              QStringLiteral("--listening-port=%1").arg(port),
                              QStringLiteral("--min-port=%1").arg(relays), QStringLiteral("--max-port=%1").arg(relays + 20),
                              "--use-auth-secret", "--static-auth-secret=velto-test-relay", "--realm=velto.test",
                              "--allow-loopback-peers", "--no-cli", "--no-tls", "--no-dtls", "--log-file=stdout",
                              "--simple-log", QStringLiteral("--pidfile=%1").arg(dir.filePath("turn.pid")),
                              QStringLiteral("--userdb=%1").arg(dir.filePath("turndb"))};
        arguments.append(tcpOnly ? QStringLiteral("--no-udp") : QStringLiteral("--no-tcp"));
        process.start(program, arguments);
        if (!process.waitForStarted(5000)) return false;
        if (tcpOnly) return readyOverTcp();
        // Ready when it answers a STUN Binding request on its port.
        QUdpSocket asking;
        asking.bind(QHostAddress::LocalHost, 0);
        // A STUN Binding request: its type, no attributes, the magic cookie and a transaction id.
        const QByteArray request = QByteArray::fromHex("000100002112a442") + QByteArray(12, 'r');
        const bool answered = QTest::qWaitFor([&] {
            output += process.readAll();
            if (asking.hasPendingDatagrams()) return true;
            asking.writeDatagram(request, QHostAddress::LocalHost, port);
            return process.state() == QProcess::NotRunning;
        }, 5000);
        return answered && process.state() == QProcess::Running;
    }
    // Ready when it takes a TCP connection on its port.
    bool readyOverTcp() {
        return QTest::qWaitFor([&] {
            output += process.readAll();
            if (process.state() == QProcess::NotRunning) return true;
            QTcpSocket asking;
            asking.connectToHost(QHostAddress::LocalHost, port);
            return asking.waitForConnected(200);
        }, 5000) && process.state() == QProcess::Running;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
    }
    ~TurnServer() { stop(); }

    bool tcpOnly = false;
    QTemporaryDir dir;
    QProcess process;
    QByteArray output;
    quint16 port = 0;
};

inline bool haveTurnServer() { return !QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty(); }

}  // namespace velto::test
