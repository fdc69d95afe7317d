#pragma once
// A GET to a web address that came from outside (a link preview, a media download), on a client
// that carries no service header or token. Redirects are followed by hand, so that the first
// address and every redirect's pass the public-address guard before they are reached, each
// connecting to the address the guard checked, and a request that goes quiet for too long is
// stopped.
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

struct OutsideRequest {
    QByteArray userAgent;
    QByteArray accept;  // no Accept header when empty
    qint64 pieceBytes = 0;  // the most read at once, so a reader stops soon after its cap; 0 for Qt's own
    std::chrono::milliseconds quietFor{30'000};  // for the head, and between pieces of the body
    int maxRedirects = 5;
};

// One request on the wire: its answer's head, its body as it comes, and its end, each awaited
// by the fetch, with the quiet limit restarted by every sign of life. The waits resume from the
// event loop, never inside the reply's own signals, so a fetch may end (and its client go) at
// any wake-up; a reply is retired with deleteLater for the same reason.
class OutsideReply : public QObject {
public:
    // Asks `connectTo` (the link with its host replaced by the address that passed the guard)
    // for `url`, whose host goes in the Host header and is the name the certificate must carry.
    OutsideReply(QNetworkAccessManager& manager, const QUrl& url, const QUrl& connectTo, const OutsideRequest& request);

    struct Retire {
        void operator()(OutsideReply* reply) const {
            reply->detach();
            reply->deleteLater();
        }
    };

    QNetworkReply* reply() const { return reply_; }
    bool stalled() const { return stalled_; }
    QCoro::Task<> head() const { return head_.wait(); }
    QCoro::Task<> finished() const { return finished_.wait(); }
    // Takes every piece of the body from now on (what has come already included).
    void takeBody(std::function<void(const QByteArray&)> onData);
    // Nothing more of the body is taken.
    void dropBody() { onData_ = nullptr; }
    // Ends the request; its end arrives through finished().
    void stop();

private:
    void lively();
    void wake(Completion<>& which);
    void detach();

    std::chrono::milliseconds quietFor_;
    QPointer<QNetworkReply> reply_;
    Completion<> head_;
    Completion<> finished_;
    Timer quiet_;
    bool stalled_ = false;
    std::function<void(const QByteArray&)> onData_;
};

using OutsideReplyHandle = std::unique_ptr<OutsideReply, OutsideReply::Retire>;

// Why no answer came: the address (or a redirect's) is not a public web address, the link went
// quiet, or it could not be reached.
class OutsideFetchFailure : public std::runtime_error {
public:
    enum class Kind { refused, noAnswer, unreachable };
    OutsideFetchFailure(Kind kind, const std::string& reason) : std::runtime_error(reason), kind(kind) {}
    Kind kind;
};

struct OutsideAnswer {
    OutsideReplyHandle reply;
    QUrl url;  // where the redirects ended
    int status = 0;
    QString contentType;  // lowered
};

// The head of the answer at the end of the redirects; once they reach the request's limit, the
// last redirect is the answer. The body is the caller's to take from `reply`. Throws
// OutsideFetchFailure.
QCoro::Task<OutsideAnswer> outsideAnswer(QNetworkAccessManager& manager, QUrl url, OutsideRequest request);

bool isWebAddress(const QUrl& url);
bool isRedirectStatus(int status);

}  // namespace velto
