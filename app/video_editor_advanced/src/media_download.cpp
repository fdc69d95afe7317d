/*
 * Fetches a media file from a web link by checking the answer's head first and streaming its body
 * to disk afterwards. The link, the status, the content type and the stated size can each end the
 * download before a file exists; then the body's pieces are written as they arrive, under the same
 * size cap. The callback that takes the pieces can't throw to the caller, so it leaves its failure
 * in shared locals, which are read once the transfer has finished.
 */
#include "video_editor_advanced/src/media_download.h"

#include "media/src/camera_media_exception.h"
#include "platform/src/outside_fetch.h"
#include "video_editor_advanced/src/edit_files.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

// The link's own extension when it has a short one of letters and digits, else one for the type.
QString extensionFor(const QUrl& link, const QString& contentType) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    const QString last = link.path().section(QLatin1Char('/'), -1);
    const qsizetype point = last.lastIndexOf(QLatin1Char('.'));
    // A point at the very start does not count, so ".mp4" has no extension here, while
    // "clip.final.MP4" gives "mp4". A query after the path plays no part, as only the link's path
    // is read.
    if (point > 0) {
        const QString extension = last.mid(point + 1);
        if (plain.match(extension).hasMatch()) return extension.toLower();
    }
    if (contentType.contains(QLatin1String("audio"))) return QStringLiteral("mp3");
    if (contentType.contains(QLatin1String("video"))) return QStringLiteral("mp4");
    return QStringLiteral("bin");
}

QString transportFailure(const OutsideReply& reply) { return reply.stalled() ? kNoAnswer : kUnreachable; }

}  // namespace

QCoro::Task<QString> downloadMedia(QUrl link, DownloadProgress progress) {
    if (!isWebAddress(link)) throw CameraMediaException(kNotALink);
    QNetworkAccessManager manager;  // a client of its own: no service header or token goes with it
    OutsideRequest request;
    request.userAgent = "VeltoRorid/1.0";
    request.quietFor = mediaDownloadLimits.quietFor;
    request.maxRedirects = mediaDownloadLimits.maxRedirects;
    OutsideAnswer answer;
    try {
        auto asking = outsideAnswer(manager, link, request);
        answer = co_await asking;
    } catch (const OutsideFetchFailure& failure) {
        throw CameraMediaException(failure.kind == OutsideFetchFailure::Kind::noAnswer ? kNoAnswer : kUnreachable);
    }
    // Only 200 goes on: other success codes, such as 204 with no content, end here too.
    if (answer.status != 200) throw CameraMediaException(QStringLiteral("The link answered %1.").arg(answer.status));
    OutsideReplyHandle watch = std::move(answer.reply);
    QNetworkReply* reply = watch->reply();
    const QString& contentType = answer.contentType;
    if (contentType.startsWith(QLatin1String("text/")) || contentType.contains(QLatin1String("html")) ||
        contentType.contains(QLatin1String("json")))
        throw CameraMediaException(kWebPage);
    const QVariant stated = reply->header(QNetworkRequest::ContentLengthHeader);
    // An unstated size becomes -1, which passes the cap check below and makes progress report
    // none; the running count then enforces the cap alone.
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
    // The lambda holds references to this coroutine's locals, which stay alive across the wait
    // below because they sit in its frame.
    watch->takeBody([&](const QByteArray& piece) {
        // Pieces may still arrive after a failure; dropping them keeps the first failure and
        // writes nothing more.
        if (failure || piece.isEmpty()) return;
        // Counted before writing, so the piece that would pass the cap never reaches the file.
        received += piece.size();
        if (received > mediaDownloadLimits.maxBytes) failure = kTooBig;
        else if (file.write(piece) != piece.size()) failure = writeError = file.errorString();
        if (failure) {
            watch->stop();
            return;
        }
        // A stated size of 0 reports none rather than dividing by zero; 250 bytes received of 1000
        // report 0.25.
        if (progress) progress(length >= 1 ? std::optional<double>(double(received) / double(length)) : std::nullopt);
    });
    auto end = watch->finished();
    co_await end;
    file.close();
    // A failure set while writing wins, as stopping the transfer can leave an error on the reply
    // as well.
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
