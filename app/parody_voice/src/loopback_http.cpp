#include "parody_voice/src/loopback_http.h"

#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QTcpSocket>
#include <memory>
#include <optional>

namespace velto {

namespace {

// What the socket's signals fill in while the request coroutine waits.
struct Exchange {
    std::chrono::milliseconds stallLimit{0};
    Timer stalled;  // armed while the body is read, from the last bytes that came
    Completion<> connected;
    Completion<> head;
    Completion<> end;
    QByteArray buffer;
    bool headRead = false;
    qint64 length = -1;
    HttpAnswer answer;

    void failAll(const QString& why) {
        const auto error = std::make_exception_ptr(HttpTransportError(why.toStdString()));
        connected.fail(error);
        head.fail(error);
        end.fail(error);
    }

    // Reads the head once it is whole; why it is not a usable answer head, or nothing.
    std::optional<QString> readHead() {
        const QString broken = QStringLiteral("the voice service sent a broken answer");
        const qsizetype at = buffer.indexOf("\r\n\r\n");
        if (at < 0) return std::nullopt;
        const QList<QByteArray> lines = buffer.left(at).split('\n');
        const QByteArray first = lines.value(0).trimmed();
        const QList<QByteArray> words = first.split(' ');
        bool ok = false;
        const int status = words.size() >= 2 ? words[1].toInt(&ok) : 0;
        if (!words.value(0).startsWith("HTTP/") || !ok) return broken;
        answer.status = status;
        answer.reason = QString::fromLatin1(first.mid(words[0].size() + words[1].size() + 2));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            answer.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                bool whole = false;
                const qint64 declared = value.toLongLong(&whole);
                if (!whole || declared < 0) return broken;
                length = declared;
            }
            // Asked in HTTP/1.0, a server sends no chunks; their framing would end up in the sound.
            if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0 &&
                value.toLower().contains("chunked"))
                return QStringLiteral("the voice service answered in chunks");
        }
        buffer.remove(0, at + 4);
        headRead = true;
        head.complete();
        return std::nullopt;
    }

    void arrived(const QByteArray& bytes) {
        buffer += bytes;
        if (!headRead) {
            if (const std::optional<QString> refused = readHead()) {
                failAll(*refused);
                return;
            }
            if (!headRead) return;
        }
        if (length >= 0 && buffer.size() >= length) {
            stalled.cancel();
            answer.body = buffer.left(length);
            end.complete();
            return;
        }
        if (end.isCompleted()) return;
        // A body that stops coming fails the call instead of holding its caller for good.
        stalled = Timer::singleShot(stallLimit, [this] {
            failAll(QStringLiteral("the answer stopped for %1 s").arg(stallLimit.count() / 1000));
        });
    }

    void closed(const QString& error) {
        stalled.cancel();
        if (!headRead) {
            failAll(QStringLiteral("connection closed before an answer: ") + error);
        } else if (length >= 0 && buffer.size() < length) {
            failAll(QStringLiteral("the answer broke off: ") + error);
        } else {
            answer.body = length >= 0 ? buffer.left(length) : buffer;
            end.complete();
        }
    }
};

// The socket goes with the request; it is deleted from the event loop, never inside one of
// its own signals.
struct SocketDrop {
    void operator()(QTcpSocket* socket) const {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};

QByteArray requestBytes(const LoopbackRequest& request) {
    QByteArray path = request.url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty()) path = "/";
    if (request.url.hasQuery()) path += '?' + request.url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray bytes = request.method + ' ' + path + " HTTP/1.0\r\n";
    bytes += "Host: " + request.url.host().toUtf8() + ':' + QByteArray::number(request.url.port(80)) + "\r\n";
    HttpHeaders headers = request.headers;
    headers.insert(QStringLiteral("Connection"), QStringLiteral("close"));
    if (!request.body.isEmpty() || request.method == "POST" || request.method == "PUT")
        headers.insert(QStringLiteral("Content-Length"), QString::number(request.body.size()));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        bytes += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    return bytes + "\r\n" + request.body;
}

}  // namespace

QCoro::Task<HttpAnswer> loopbackRequest(LoopbackRequest request) {
    std::unique_ptr<QTcpSocket, SocketDrop> socket(new QTcpSocket);
    QTcpSocket* s = socket.get();
    auto exchange = std::make_shared<Exchange>();
    exchange->stallLimit = request.stallLimit;
    // Queued, so that the waiting coroutine never resumes inside the socket's own signal.
    QObject::connect(s, &QTcpSocket::connected, s, [exchange] { exchange->connected.complete(); }, Qt::QueuedConnection);
    QObject::connect(s, &QTcpSocket::readyRead, s, [exchange, s] { exchange->arrived(s->readAll()); },
                     Qt::QueuedConnection);
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [exchange, s] {
        exchange->arrived(s->readAll());
        exchange->closed(s->errorString());
    }, Qt::QueuedConnection);

    s->connectToHost(request.url.host(), quint16(request.url.port(80)));
    try {
        auto connecting = exchange->connected.wait(request.connectLimit);
        co_await connecting;
    } catch (const TimeoutException&) {
        throw HttpTransportError(QStringLiteral("no connection to %1 within %2 s")
                                     .arg(request.url.authority())
                                     .arg(request.connectLimit.count() / 1000)
                                     .toStdString());
    }
    s->write(requestBytes(request));
    try {
        auto heading = exchange->head.wait(request.headLimit);
        co_await heading;
    } catch (const TimeoutException&) {
        throw HttpTransportError(
            QStringLiteral("no answer within %1 s").arg(request.headLimit.count() / 1000).toStdString());
    }
    auto ending = exchange->end.wait();
    co_await ending;
    co_return exchange->answer;
}

}  // namespace velto
