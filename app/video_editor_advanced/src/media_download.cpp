#include "video_editor_advanced/src/media_download.h"

#include "media/src/camera_media_exception.h"
#include "platform/src/public_address_guard.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "video_editor_advanced/src/edit_files.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

namespace velto {

namespace {

const QString kNotALink = QStringLiteral("Paste a link that starts with http:// or https://.");
const QString kNoAnswer = QStringLiteral("The link did not answer.");
const QString kUnreachable = QStringLiteral("Could not reach that link.");
const QString kWebPage = QStringLiteral(
    "That link is a web page, not a media file. Links to YouTube and other video sites cannot be downloaded here; paste a "
    "direct link to a video or sound file (.mp4, .mp3, .m4a…), or open a file from this device.");
const QString kTooBig = QStringLiteral("That file is too big to download here (the most is 1 GB).");

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The link's own extension when it has a short one of letters and digits, else one for the type.
QString extensionFor(const QUrl& link, const QString& contentType) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    const QString last = link.path().section(QLatin1Char('/'), -1);
    const qsizetype point = last.lastIndexOf(QLatin1Char('.'));
    if (point > 0) {
        const QString extension = last.mid(point + 1);
        if (plain.match(extension).hasMatch()) return extension.toLower();
    }
    if (contentType.contains(QLatin1String("audio"))) return QStringLiteral("mp3");
    if (contentType.contains(QLatin1String("video"))) return QStringLiteral("mp4");
    return QStringLiteral("bin");
}

// One request on the wire: its answer's head, its body as it comes, and its end, each awaited
// by the download, with the silence limit restarted by every sign of life. The waits resume
// from the event loop, never inside the reply's own signals, so the download may end (and its
// client go) at any wake-up; a watch is retired with deleteLater for the same reason.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkAccessManager& manager, const QUrl& url) {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "VeltoRorid/1.0");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        reply_ = manager.get(request);
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            lively();
            wake(headers_);
        });
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            lively();
            if (onData_) onData_(reply_->readAll());
            wake(headers_);
        });
        connect(reply_, &QNetworkReply::finished, this, [this] {
            quiet_.cancel();
            if (onData_ && reply_->error() == QNetworkReply::NoError) onData_(reply_->readAll());
            wake(headers_);
            wake(finished_);
        });
        lively();
    }

    struct Retire {
        void operator()(ReplyWatch* watch) const {
            watch->detach();
            watch->deleteLater();
        }
    };

    QNetworkReply* reply() const { return reply_; }
    bool stalled() const { return stalled_; }
    QCoro::Task<> headers() const { return headers_.wait(); }
    QCoro::Task<> finished() const { return finished_.wait(); }
    // Takes every piece of the body from now on (what has come already included).
    void takeBody(std::function<void(const QByteArray&)> onData) {
        onData_ = std::move(onData);
        if (reply_->bytesAvailable() > 0) onData_(reply_->readAll());
    }
    // Ends the request; its end arrives through finished().
    void stop() {
        QMetaObject::invokeMethod(this, [this] {
            if (reply_ && reply_->isRunning()) reply_->abort();
        }, Qt::QueuedConnection);
    }

private:
    void lively() {
        quiet_ = Timer::singleShot(mediaDownloadLimits.quietFor, [this] {
            stalled_ = true;
            stop();
        }, this);
    }
    void wake(Completion<>& which) {
        QMetaObject::invokeMethod(this, [&which] { which.complete(); }, Qt::QueuedConnection);
    }
    void detach() {
        quiet_.cancel();
        onData_ = nullptr;
        if (!reply_) return;
        reply_->disconnect(this);
        if (reply_->isRunning()) reply_->abort();
        reply_->deleteLater();
    }

    QPointer<QNetworkReply> reply_;
    Completion<> headers_;
    Completion<> finished_;
    Timer quiet_;
    bool stalled_ = false;
    std::function<void(const QByteArray&)> onData_;
};

using Watch = std::unique_ptr<ReplyWatch, ReplyWatch::Retire>;

QString transportFailure(const ReplyWatch& watch) { return watch.stalled() ? kNoAnswer : kUnreachable; }

}  // namespace

QCoro::Task<QString> downloadMedia(QUrl link, DownloadProgress progress) {
    if (!isWebScheme(link)) throw CameraMediaException(kNotALink);
    QNetworkAccessManager manager;  // a client of its own: no service header or token goes with it
    QUrl url = link;
    Watch watch;
    for (int redirects = 0;; ++redirects) {
        auto checking = PublicAddressGuard::allows(url);
        if (!(co_await checking)) throw CameraMediaException(kUnreachable);
        watch = Watch(new ReplyWatch(manager, url));
        auto head = watch->headers();
        co_await head;
        QNetworkReply* reply = watch->reply();
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            auto end = watch->finished();
            co_await end;
            throw CameraMediaException(transportFailure(*watch));
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        if (!isRedirect(status) || !location.isValid() || redirects >= mediaDownloadLimits.maxRedirects) {
            if (status != 200) throw CameraMediaException(QStringLiteral("The link answered %1.").arg(status));
            break;
        }
        url = url.resolved(location);
        if (!isWebScheme(url)) throw CameraMediaException(kUnreachable);
    }

    QNetworkReply* reply = watch->reply();
    const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type")).toLower();
    if (contentType.startsWith(QLatin1String("text/")) || contentType.contains(QLatin1String("html")) ||
        contentType.contains(QLatin1String("json")))
        throw CameraMediaException(kWebPage);
    const QVariant stated = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = stated.isValid() ? stated.toLongLong() : -1;
    if (length > mediaDownloadLimits.maxBytes) throw CameraMediaException(kTooBig);

    const QString path = edit_files::fresh(extensionFor(link, contentType));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        edit_files::discard(path);
        throw std::runtime_error(("cannot write the download: " + file.errorString()).toStdString());
    }
    qint64 received = 0;
    std::optional<QString> failure;  // a member's sentence
    QString writeError;
    watch->takeBody([&](const QByteArray& piece) {
        if (failure || piece.isEmpty()) return;
        received += piece.size();
        if (received > mediaDownloadLimits.maxBytes) failure = kTooBig;
        else if (file.write(piece) != piece.size()) failure = writeError = file.errorString();
        if (failure) {
            watch->stop();
            return;
        }
        if (progress) progress(length >= 1 ? std::optional<double>(double(received) / double(length)) : std::nullopt);
    });
    auto end = watch->finished();
    co_await end;
    file.close();
    if (!failure && reply->error() != QNetworkReply::NoError) failure = transportFailure(*watch);
    watch.reset();
    if (failure) {
        edit_files::discard(path);
        if (!writeError.isEmpty()) throw std::runtime_error(("cannot write the download: " + writeError).toStdString());
        throw CameraMediaException(*failure);
    }
    co_return path;
}

}  // namespace velto
