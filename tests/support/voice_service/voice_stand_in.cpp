/*
 * Takes each connection through one request and one answer: serve() gathers bytes until parse()
 * finds a whole request, records it in `heard`, and hands it to answer(), which picks the route. A
 * say is then shaped by `faults`, which tests set directly or control() changes from a JSON body.
 * start() must come before the first say in tone mode, since it makes the tone by running FFmpeg.
 * stop() trades the listening socket for a bare bound one that keeps the port, and start() gives
 * that one up before it listens again.
 */
#include "voice_stand_in.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto {

namespace {

// Blocks the calling thread until FFmpeg ends, then reads the whole output file into memory, so
// the caller may delete its folder afterwards. `output` goes last, where FFmpeg expects the file
// it writes.
std::optional<QByteArray> runFfmpeg(const QStringList& arguments, const QString& output) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-y")} +
                                               arguments + QStringList{output});
    // A program that cannot be started also makes waitForFinished() return false, so a machine
    // without FFmpeg ends here too.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return std::nullopt;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// ffprobe is asked to print the bare duration, with neither section wrapper nor key, so its output
// converts directly. A timeout or text that is no number gives 0, which callers can't tell from a
// length of zero.
double probeSeconds(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("default=nw=1:nk=1"), path});
    if (!probe.waitForFinished(30000)) return 0;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

// One request read from a connection, once it is whole.
struct Reading {
    QByteArray buffer;
    // Set once the request has been handed on; bytes that come after it on the same connection are
    // ignored.
    bool done = false;
};

// Starts from the beginning of the buffer on every call and gives nothing until head and body are
// both whole. Lines are split at '\n', and trimming removes the '\r' left on each.
std::optional<VoiceStandIn::Heard> parse(const QByteArray& buffer) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    VoiceStandIn::Heard request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 37, Content-Length 5 and 44
    // bytes read, only 3 body bytes are there, so the caller waits for more. Without a
    // Content-Length the body counts as empty.
    if (buffer.size() - end - 4 < length) return std::nullopt;
    request.body = buffer.mid(end + 4, length);
    return request;
}

void reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
           const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed") + "\r\n";
    head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    // Closes only after the queued bytes are written, so the answer isn't cut short.
    socket->disconnectFromHost();
}

}  // namespace

// Names match in any case, the first match wins, and an absent header gives an empty value.
QByteArray VoiceStandIn::Heard::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

VoiceStandIn::VoiceStandIn(Voice voice, QObject* parent) : QObject(parent), voice_(voice) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
}

std::optional<QPair<QByteArray, double>> VoiceStandIn::speak(const QString& words) {
    QTemporaryDir dir;
    if (!dir.isValid()) return std::nullopt;
    // The words go in through a file: nothing of them reaches the filter's own quoting.
    QFile text(dir.filePath(QStringLiteral("words.txt")));
    if (!text.open(QIODevice::WriteOnly)) return std::nullopt;
    text.write(words.toUtf8());
    text.close();
    const QString output = dir.filePath(QStringLiteral("speech.mp3"));
    const auto mp3 = runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("flite=textfile=%1:voice=slt").arg(text.fileName()),
                                QStringLiteral("-c:a"), QStringLiteral("libmp3lame")},
                               output);
    if (!mp3) return std::nullopt;
    // The length must be measured here, while `dir` still exists: its destructor removes the file.
    return QPair<QByteArray, double>(*mp3, probeSeconds(output));
}

bool VoiceStandIn::start(quint16 port) {
    // The tone outlives stop(), so a restart doesn't run FFmpeg again.
    if (tone_.isEmpty()) {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("tone.mp3"));
        const auto mp3 = runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=440:duration=0.5"), QStringLiteral("-c:a"),
                                    QStringLiteral("libmp3lame")},
                                   output);
        if (!mp3) return false;
        tone_ = *mp3;
        toneSeconds_ = probeSeconds(output);
    }
    releasePort();
    // Port 0 falls back to the port of the last start, or to a free one when there was none; the
    // held socket has to be closed first or it would block this listen.
    if (!server_.listen(QHostAddress::LocalHost, port ? port : port_)) return false;
    port_ = server_.serverPort();
    return true;
}

VoiceStandIn::~VoiceStandIn() { releasePort(); }

void VoiceStandIn::stop() {
    // Ends listening only; connections already accepted stay open.
    server_.close();
    // Nothing to hold before the first successful start, and a second stop() must not overwrite
    // the descriptor already held.
    if (port_ == 0 || heldPort_ >= 0) return;
    // Bound without listening, and without address reuse: a connection is refused as by a
    // service that is down, and a test beside this one cannot be given the port meanwhile.
    heldPort_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port_);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (heldPort_ >= 0 && ::bind(heldPort_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) releasePort();
}

void VoiceStandIn::releasePort() {
    if (heldPort_ < 0) return;
    ::close(heldPort_);
    heldPort_ = -1;
}

QString VoiceStandIn::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void VoiceStandIn::serve(QTcpSocket* socket) {
    auto reading = std::make_shared<Reading>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A request may arrive in several pieces, so `reading` is shared by all calls of this handler
    // and goes when the socket is deleted.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reading] {
        if (reading->done) return;
        reading->buffer += socket->readAll();
        const std::optional<Heard> request = parse(reading->buffer);
        if (!request) return;
        reading->done = true;
        // Recorded before the answer is chosen, so health, control, unknown and dropped calls are
        // listed too.
        heard.append(*request);
        answer(socket, *request);
    });
}

void VoiceStandIn::answer(QTcpSocket* socket, const Heard& request) {
    // Routes ignore the query, while `heard` keeps the path with it.
    const QByteArray path = request.path.split('?').first();
    if (path == "/control" && request.method == "POST") {
        // Applied before the reply, so a caller that has read the "ok" knows its next say meets
        // the new faults.
        control(request.body);
        reply(socket, 200, "application/json", "{\"ok\":true}");
        return;
    }
    if (path == "/health" && request.method == "GET") {
        reply(socket, 200, "text/plain", "ok");
        return;
    }
    if (path != "/say" || request.method != "POST") {
        reply(socket, 404, "text/plain", "no such call");
        return;
    }
    if (faults.drop) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (faults.slowHead) return;  // held open, unanswered
    // The client may hang up during the delay, which deletes the socket; the guard is then null.
    QPointer<QTcpSocket> guard(socket);
    // A copy, so a say keeps the faults it met on arrival even if they change during its delay.
    const Faults now = faults;
    const QByteArray body = request.body;
    QTimer::singleShot(now.sayDelayMs, this, [this, guard, now, body] {
        if (!guard) return;
        // Any other status ends here: no speech is made, and the chunked and stalled forms don't
        // apply.
        if (now.status != 200) {
            reply(guard, now.status, "text/plain", now.body);
            return;
        }
        const QJsonObject asked = QJsonDocument::fromJson(body).object();
        QByteArray mp3 = tone_;
        double seconds = toneSeconds_;
        if (voice_ == Voice::speech) {
            const auto spoken = speak(asked.value(QStringLiteral("text")).toString());
            if (!spoken) {
                reply(guard, 500, "text/plain", "speech failed");
                return;
            }
            mp3 = spoken->first;
            seconds = spoken->second;
        }
        // Replaces only the bytes; the seconds header still tells the length of the tone or speech
        // unless it's overridden too.
        if (!now.body.isEmpty()) mp3 = now.body;
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!now.noSeconds) headers.append({"x-audio-seconds", now.seconds.value_or(QByteArray::number(seconds))});
        if (now.chunked) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nTransfer-Encoding: chunked\r\n";
            for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
            // The whole audio is one chunk, its size in hexadecimal (4096 bytes give "1000"); the
            // "0" chunk written after it ends the body.
            const QByteArray chunk = QByteArray::number(mp3.size(), 16) + "\r\n" + mp3 + "\r\n";
            guard->write(head + "Connection: close\r\n\r\n" + chunk + "0\r\n\r\n");
            guard->disconnectFromHost();
            return;
        }
        // Reached only when `chunked` is off. The head promises the full size: for 8001 bytes,
        // 4000 are sent and the client is left waiting for 4001.
        if (now.stallBody) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                              QByteArray::number(mp3.size()) + "\r\n";
            for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
            guard->write(head + "Connection: close\r\n\r\n" + mp3.left(mp3.size() / 2));
            return;  // held open, the rest never sent
        }
        reply(guard, 200, "audio/mpeg", mp3, headers);
    });
}

// {"status", "body", "seconds" (a text, or null for no header), "slowHead", "drop", "sayDelayMs",
// "chunked", "stallBody"};
// absent keys keep their value.
void VoiceStandIn::control(const QByteArray& body) {
    // A body that isn't a JSON object reads as an empty one and changes nothing.
    const QJsonObject set = QJsonDocument::fromJson(body).object();
    if (set.contains(QStringLiteral("status"))) faults.status = set.value(QStringLiteral("status")).toInt(200);
    if (set.contains(QStringLiteral("body"))) faults.body = set.value(QStringLiteral("body")).toString().toUtf8();
    if (set.contains(QStringLiteral("seconds"))) {
        const QJsonValue seconds = set.value(QStringLiteral("seconds"));
        // Both fields are set together, so each use replaces the last: null drops the header,
        // "2.5" sends that text, and any other value, such as a number, brings back the measured
        // length.
        faults.noSeconds = seconds.isNull();
        faults.seconds = seconds.isString() ? std::optional(seconds.toString().toUtf8()) : std::nullopt;
    }
    if (set.contains(QStringLiteral("slowHead"))) faults.slowHead = set.value(QStringLiteral("slowHead")).toBool();
    if (set.contains(QStringLiteral("drop"))) faults.drop = set.value(QStringLiteral("drop")).toBool();
    if (set.contains(QStringLiteral("sayDelayMs"))) faults.sayDelayMs = set.value(QStringLiteral("sayDelayMs")).toInt();
    if (set.contains(QStringLiteral("chunked"))) faults.chunked = set.value(QStringLiteral("chunked")).toBool();
    if (set.contains(QStringLiteral("stallBody"))) faults.stallBody = set.value(QStringLiteral("stallBody")).toBool();
}

}  // namespace velto
