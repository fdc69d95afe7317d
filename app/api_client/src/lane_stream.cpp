#include "api_client/src/lane_stream.h"

#include "api_client/src/lane.h"
#include "api_client/src/service_address.h"

namespace velto {

namespace {

QVariant statusOf(const QNetworkReply* reply) {
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
}

}  // namespace

LaneStream::LaneStream(std::shared_ptr<Lane> lane, QNetworkReply* reply, HttpRequest request)
    : lane_(std::move(lane)), reply_(reply), request_(std::move(request)), shared_(std::make_shared<Shared>()) {
    shared_->stream = this;
    // Each completion may resume a caller that drops this stream, so the handlers hold the
    // shared state and look the stream up again after each step.
    auto shared = shared_;
    connections_.append(connect(reply, &QNetworkReply::metaDataChanged, reply, [shared, reply] {
        if (statusOf(reply).isValid()) shared->headers.complete();
    }));
    connections_.append(connect(reply, &QNetworkReply::readyRead, reply, [shared] {
        shared->headers.complete();
        if (shared->stream) emit shared->stream->readyRead();
    }));
    connections_.append(connect(reply, &QNetworkReply::finished, reply, [shared] {
        shared->finished = true;
        shared->end.complete();
        shared->headers.complete();
        if (shared->stream) emit shared->stream->finished();
    }));
}

LaneStream::~LaneStream() {
    shared_->stream = nullptr;
    for (const auto& connection : connections_) disconnect(connection);
    if (reply_) {
        if (reply_->isRunning()) reply_->abort();
        reply_->deleteLater();
    }
    release();
    shared_->end.fail(std::make_exception_ptr(HttpTransportError("the answer was dropped")));
}

int LaneStream::status() const { return statusOf(reply_).toInt(); }

QString LaneStream::reason() const {
    return reply_ ? reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() : QString();
}

HttpHeaderList LaneStream::headers() const {
    HttpHeaderList list;
    if (reply_) {
        for (const auto& pair : reply_->rawHeaderPairs()) list.append(qMakePair(pair.first, pair.second));
    }
    return list;
}

QByteArray LaneStream::header(const QByteArray& name) const {
    return reply_ ? reply_->rawHeader(name) : QByteArray();
}

qint64 LaneStream::length() const {
    const QVariant value = reply_ ? reply_->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    return value.isValid() ? value.toLongLong() : -1;
}

QCoro::Task<> LaneStream::untilHeaders() {
    if (shared_->finished || statusOf(reply_).isValid()) co_return;
    auto shared = shared_;  // the wait must not depend on this stream staying alive
    co_await shared->headers.wait();
}

bool LaneStream::failedBeforeAnswer() const { return !statusOf(reply_).isValid(); }

bool LaneStream::brokeOff() const {
    if (!reply_) return true;
    const auto error = reply_->error();
    // Network and proxy failures are below 200; HTTP statuses map to codes from 200 up.
    return error != QNetworkReply::NoError && (error < 200 || !statusOf(reply_).isValid());
}

QString LaneStream::errorText() const {
    QString error = reply_ ? reply_->errorString() : QStringLiteral("the connection was closed");
    // Qt's texts may quote the whole address, query and all.
    for (const QUrl& url : {request_.url, reply_ ? reply_->url() : QUrl()}) {
        if (url.isEmpty()) continue;
        error.replace(url.toString(), redactedUrl(url));
        error.replace(url.toString(QUrl::FullyEncoded), redactedUrl(url));
    }
    return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(request_.method), redactedUrl(request_.url), error);
}

QCoro::Task<QByteArray> LaneStream::readAll() {
    if (!shared_->finished) {
        auto shared = shared_;
        co_await shared->end.wait();
    }
    if (brokeOff()) {
        const QString error = errorText();
        release();
        throw HttpTransportError(error.toStdString());
    }
    QByteArray bytes = reply_->readAll();
    release();
    co_return bytes;
}

QCoro::Task<HttpAnswer> LaneStream::readAnswer() {
    QByteArray bytes = co_await readAll();
    co_return HttpAnswer{status(), reason(), headers(), std::move(bytes)};
}

QByteArray LaneStream::readAvailable() { return reply_ ? reply_->readAll() : QByteArray(); }

void LaneStream::limitBuffer(qint64 bytes) {
    if (reply_) reply_->setReadBufferSize(bytes);
}

void LaneStream::cancel() {
    for (const auto& connection : connections_) disconnect(connection);
    if (reply_ && reply_->isRunning()) reply_->abort();
    shared_->finished = true;
    release();
    shared_->end.fail(std::make_exception_ptr(HttpTransportError("the answer was cancelled")));
}

void LaneStream::release() {
    if (released_) return;
    released_ = true;
    lane_->releaseTurn();
}

}  // namespace velto
