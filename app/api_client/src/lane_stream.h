#pragma once
// The streamed answer of one request on a connection lane: status and headers as soon as they
// arrive, then the body. The lane stays busy until the body has been read to its end, the
// stream is cancelled or the stream is dropped (which abandons the body), so an answer that
// nobody reads keeps its lane. LaneClient hands these out; the service client reads them whole.
#include "api_client/src/http_request.h"
#include "toolkit_core/src/tasks.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class Lane;

class LaneStream : public QObject {
    Q_OBJECT
public:
    ~LaneStream() override;

    int status() const;
    QString reason() const;
    HttpHeaderList headers() const;
    QByteArray header(const QByteArray& name) const;
    // The declared length of the body, -1 when not given.
    qint64 length() const;
    const HttpRequest& request() const { return request_; }

    // Reads the body to its end and releases the lane. Throws HttpTransportError when the
    // body broke off.
    QCoro::Task<QByteArray> readAll();
    // readAll with the status and headers.
    QCoro::Task<HttpAnswer> readAnswer();
    // For streamed downloads: the bytes that have arrived and were not read yet. After
    // `finished`, call readAll for the rest (and to learn whether the body was whole).
    QByteArray readAvailable();
    // For streamed downloads: holds at most about `bytes` of the body in memory until it is
    // read, so a large body waits on the wire rather than in this process.
    void limitBuffer(qint64 bytes);
    bool isFinished() const { return shared_->finished; }
    // Abandons the body: the lane is released and the rest of the body is not read.
    void cancel();

signals:
    void readyRead();
    void finished();

private:
    friend class Lane;
    // A stream holds one turn of its lane; `release` gives it back, once.
    LaneStream(std::shared_ptr<Lane> lane, QNetworkReply* reply, HttpRequest request);
    QCoro::Task<> untilHeaders();
    bool failedBeforeAnswer() const;
    bool brokeOff() const;
    QString errorText() const;
    void release();

    // What the reply's signals reach: it outlives the stream, so a signal that comes while
    // the stream is being destroyed finds live state; `stream` is cleared first thing then.
    struct Shared {
        LaneStream* stream = nullptr;
        bool finished = false;
        Completion<> headers;
        Completion<> end;
    };

    std::shared_ptr<Lane> lane_;
    QPointer<QNetworkReply> reply_;
    HttpRequest request_;
    bool released_ = false;
    std::shared_ptr<Shared> shared_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace velto
