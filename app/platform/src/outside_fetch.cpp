/*
 * Runs a GET one hop at a time. For each hop outsideAnswer() checks the scheme, awaits the guard,
 * opens an OutsideReply to the address it gave and waits for the head, then either follows a
 * redirect or returns with the body still to come. OutsideReply turns the network reply's signals
 * into two awaitable completions and keeps the quiet timer; dropping its handle ends the request.
 */
#include "platform/src/outside_fetch.h"

#include "platform/src/public_address_guard.h"

#include <QNetworkRequest>

namespace velto {

namespace {

// The link's host and, when it names one, its port, as the Host header gives them.
QByteArray hostHeader(const QUrl& url) {
    // The port is -1 when the link names none; a link with port 8080 gives the host followed by
    // ":8080".
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1) host += ':' + QByteArray::number(url.port());
    return host;
}

}  // namespace

OutsideReply::OutsideReply(QNetworkAccessManager& manager, const QUrl& url, const QUrl& connectTo,
                           const OutsideRequest& request)
    : quietFor_(request.quietFor) {
    QNetworkRequest asking(connectTo);
    if (connectTo.host() != url.host()) {
        asking.setRawHeader("Host", hostHeader(url));
        // Without this the certificate would be checked against the address connected to, not the
        // link's host.
        asking.setPeerVerifyName(url.host());
        // HTTP/2 names the server by the address asked, not by the Host header.
        asking.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    asking.setRawHeader("User-Agent", request.userAgent);
    if (!request.accept.isEmpty()) asking.setRawHeader("Accept", request.accept);
    // Qt would otherwise follow a redirect itself, to a host the guard has not seen.
    asking.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply_ = manager.get(asking);
    if (request.pieceBytes > 0) reply_->setReadBufferSize(request.pieceBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        lively();
        wake(head_);
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        lively();
        if (onData_) onData_(reply_->readAll());
        wake(head_);
    });
    // The timer goes first, so an ended reply is not marked stalled. The last bytes are handed
    // over before finished_ wakes, and are left out after an error. head_ is woken too, since a
    // failed connection may bring no head at all.
    connect(reply_, &QNetworkReply::finished, this, [this] {
        quiet_.cancel();
        if (onData_ && reply_->error() == QNetworkReply::NoError) onData_(reply_->readAll());
        wake(head_);
        wake(finished_);
    });
    // Starts the limit at once, so a server that never answers meets it too.
    lively();
}

void OutsideReply::takeBody(std::function<void(const QByteArray&)> onData) {
    onData_ = std::move(onData);
    // A reply that has already ended sends no more signals, so this read is then the only one to
    // deliver its body.
    if (reply_->bytesAvailable() > 0) onData_(reply_->readAll());
}

void OutsideReply::stop() {
    // abort() emits finished at once; queued, it cannot re-enter a body callback that calls
    // stop(). The reply may have ended by then, hence the check.
    QMetaObject::invokeMethod(this, [this] {
        if (reply_ && reply_->isRunning()) reply_->abort();
    }, Qt::QueuedConnection);
}

void OutsideReply::lively() {
    quiet_ = Timer::singleShot(quietFor_, [this] {
        // Set before the abort, so whoever awaits the end can tell a stall from a network error.
        stalled_ = true;
        stop();
    }, this);
}

void OutsideReply::wake(Completion<>& which) {
    QMetaObject::invokeMethod(this, [&which] { which.complete(); }, Qt::QueuedConnection);
}

void OutsideReply::detach() {
    quiet_.cancel();
    onData_ = nullptr;
    if (!reply_) return;
    // Comes before abort(), whose finished signal would otherwise call back into this retiring
    // object.
    reply_->disconnect(this);
    if (reply_->isRunning()) reply_->abort();
    reply_->deleteLater();
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QCoro::Task<OutsideAnswer> outsideAnswer(QNetworkAccessManager& manager, QUrl url, OutsideRequest request) {
    using Kind = OutsideFetchFailure::Kind;
    OutsideAnswer answer;
    // Counts redirects followed: a limit of 5 allows six requests, and a redirect from the sixth
    // is returned as the answer.
    for (int redirects = 0;; ++redirects) {
        if (!isWebAddress(url)) throw OutsideFetchFailure(Kind::refused, "not a web address");
        auto checking = PublicAddressGuard::checked(url);
        const std::optional<QUrl> connectTo = co_await checking;
        if (!connectTo)
            throw OutsideFetchFailure(Kind::refused, ("refused a host that is not public: " + url.host()).toStdString());
        // Retires the reply of the hop before, aborting whatever is left of its body.
        answer.reply.reset(new OutsideReply(manager, url, *connectTo, request));
        auto head = answer.reply->head();
        co_await head;
        QNetworkReply* reply = answer.reply->reply();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            // No status means the request failed before a head came; stalled() and the error text
            // are settled only at its end.
            auto end = answer.reply->finished();
            co_await end;
            if (answer.reply->stalled()) throw OutsideFetchFailure(Kind::noAnswer, "no answer in time");
            throw OutsideFetchFailure(Kind::unreachable, reply->errorString().toStdString());
        }
        answer.status = status.toInt();
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        if (isRedirectStatus(answer.status) && location.isValid() && redirects < request.maxRedirects) {
            // A relative location is resolved against the link, not the address connected to, so
            // the next hop keeps the host name.
            url = url.resolved(location);
            continue;
        }
        answer.url = url;
        answer.contentType = QString::fromLatin1(reply->rawHeader("Content-Type")).toLower();
        co_return answer;
    }
}

}  // namespace velto
