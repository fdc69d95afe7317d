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
    : lane_(std::move(lane)), reply_(reply), request_(std::move(request)) {
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (statusOf(reply_).isValid()) headers_.complete();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        QPointer<LaneStream> alive = this;
        headers_.complete();
        if (alive) emit readyRead();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        // Each completion may resume a caller that drops this stream.
        QPointer<LaneStream> alive = this;
        finished_ = true;
        end_.complete();
        if (alive) headers_.complete();
        if (alive) emit finished();
    });
}

LaneStream::~LaneStream() {
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        if (reply_->isRunning()) reply_->abort();
        reply_->deleteLater();
    }
    release();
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
    if (finished_ || statusOf(reply_).isValid()) co_return;
    co_await headers_.wait();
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
    if (!finished_) co_await end_.wait();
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

void LaneStream::cancel() {
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        if (reply_->isRunning()) reply_->abort();
    }
    finished_ = true;
    end_.fail(std::make_exception_ptr(HttpTransportError("the answer was cancelled")));
    release();
}

void LaneStream::release() {
    if (released_) return;
    released_ = true;
    lane_->releaseTurn();
}

}  // namespace velto
