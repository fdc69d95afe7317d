#pragma once
// A stand-in for the local voice service, for tests: an HTTP server on 127.0.0.1 answering
// GET /health and POST /say with MP3 bytes and "x-audio-seconds". In tone mode every say
// answers one short tone made once at start; in speech mode the words are spoken by FFmpeg's
// flite source in a generic synthetic voice. Faults are set on `faults`, or over HTTP with
// POST /control (the program's way): see Faults.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace velto {

class VoiceStandIn : public QObject {
    Q_OBJECT
public:
    enum class Voice { tone, speech };

    // What /say does; /health always answers 200 while the service listens.
    struct Faults {
        int status = 200;
        QByteArray body;             // sent instead of the speech when set
        std::optional<QByteArray> seconds;  // the header's value instead of the measured one
        bool noSeconds = false;      // sends no "x-audio-seconds"
        bool slowHead = false;       // reads the request and never answers
        bool drop = false;           // reads the request and closes the connection
        int sayDelayMs = 0;          // real time before each say is answered
        bool chunked = false;        // answers in chunks, as an HTTP/1.1 server may
        bool stallBody = false;      // sends the head and half the body, then nothing more
    };
    struct Heard {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    explicit VoiceStandIn(Voice voice, QObject* parent = nullptr);
    ~VoiceStandIn() override;

    // Listens on 127.0.0.1; port 0 takes a free one. False when FFmpeg failed or the port is taken.
    bool start(quint16 port = 0);
    // Down: connections are refused until start() again (on the same port when given 0 then).
    // The port stays held meanwhile, so no other program on the machine answers on it.
    void stop();
    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return port_; }
    QString address() const;

    Faults faults;
    QList<Heard> heard;  // every request, in order
    const QByteArray& tone() const { return tone_; }
    double toneSeconds() const { return toneSeconds_; }

    // The MP3 of `words` and its length in seconds, or none when FFmpeg failed.
    static std::optional<QPair<QByteArray, double>> speak(const QString& words);

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Heard& request);
    void control(const QByteArray& body);
    void releasePort();

    Voice voice_;
    QTcpServer server_;
    quint16 port_ = 0;
    int heldPort_ = -1;  // a socket bound to the port while down, never listening
    QByteArray tone_;
    double toneSeconds_ = 0;
};

}  // namespace velto
