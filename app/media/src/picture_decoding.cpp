#include "media/src/picture_decoding.h"

#include "api_client/src/shared_http.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

// The size to decode at: never larger than the picture, the cache width when one is given,
// else the box at the fit.
QSize decodeSize(QSize full, const PictureBound& bound) {
    if (bound.cacheWidth && *bound.cacheWidth > 0) {
        if (*bound.cacheWidth >= full.width()) return full;
        return QSize(*bound.cacheWidth, std::max(1, int(qint64(full.height()) * *bound.cacheWidth / full.width())));
    }
    if (bound.box.isEmpty()) return full;
    QSize scaled = full.scaled(bound.box, bound.fit == PictureFit::cover ? Qt::KeepAspectRatioByExpanding
                                                                         : Qt::KeepAspectRatio);
    if (scaled.width() >= full.width() || scaled.height() >= full.height()) return full;
    return scaled.expandedTo(QSize(1, 1));
}

}  // namespace

bool jpegIsWhole(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return true;  // not a JPEG
    qsizetype i = 2;
    while (i + 1 < n) {
        if (b[i] != 0xFF) return false;
        const uchar marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xD9) return true;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        if (i + 1 >= n) return false;
        const int length = (b[i] << 8) | b[i + 1];
        if (length < 2 || i + length > n) return false;
        i += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a
            // restart marker.
            while (i + 1 < n && !(b[i] == 0xFF && b[i + 1] != 0x00 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7))) ++i;
        }
    }
    return false;
}

std::optional<QImage> decodePictureNow(const QByteArray& bytes, const PictureBound& bound) {
    if (bytes.isEmpty() || !jpegIsWhole(bytes)) return std::nullopt;
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid() || qint64(stored.width()) * stored.height() > maxPicturePixels) return std::nullopt;
    // The scaled size applies before the EXIF turn: a quarter turn swaps the box's sides.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    PictureBound storedBound = bound;
    if (turned) {
        storedBound.box.transpose();
        if (bound.cacheWidth) storedBound.cacheWidth = std::max(1, int(qint64(*bound.cacheWidth) * stored.width() / std::max(1, stored.height())));
    }
    const QSize target = decodeSize(stored, storedBound);
    if (target != stored) reader.setScaledSize(target);
    QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    return picture;
}

QCoro::Task<std::optional<QImage>> decodePicture(QByteArray bytes, PictureBound bound) {
    QFuture<std::optional<QImage>> work = QtConcurrent::run([bytes, bound] { return decodePictureNow(bytes, bound); });
    co_return co_await work;
}

QCoro::Task<std::optional<QImage>> decodePictureFile(QString path, PictureBound bound) {
    QFuture<std::optional<QImage>> work = QtConcurrent::run([path, bound]() -> std::optional<QImage> {
        QFile file(path);
        if (file.size() > maxPictureFileBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
        return decodePictureNow(file.readAll(), bound);
    });
    co_return co_await work;
}

QCoro::Task<QByteArray> fetchPicture(QString url, QMap<QString, QString> headers,
                                     std::function<void(qint64, qint64)> onProgress, qint64 cap) {
    QByteArray body;  // before the stream, which reports into it until it goes
    std::unique_ptr<LaneStream> stream = co_await SharedHttp::client().get(QUrl(url), headers);
    if (stream->status() >= 400)
        throw std::runtime_error(QString::fromLatin1("picture answered %1").arg(stream->status()).toStdString());
    const qint64 expected = stream->length();
    if (expected > cap) throw std::runtime_error("picture is too large");
    if (onProgress) onProgress(0, expected);
    // A server may send more than it announced, or announce nothing: the body stops at the cap.
    bool tooLarge = false;
    QObject::connect(stream.get(), &LaneStream::readyRead, stream.get(),
                     [&body, &tooLarge, raw = stream.get(), expected, onProgress, cap] {
                         if (tooLarge) return;
                         body += raw->readAvailable();
                         if (body.size() > cap) {
                             tooLarge = true;
                             body.clear();
                             raw->cancel();
                             return;
                         }
                         if (onProgress) onProgress(body.size(), expected);
                     });
    QByteArray rest;
    try {
        rest = co_await stream->readAll();
    } catch (...) {
        if (!tooLarge) throw;  // the cap cancelled the stream: that is the failure to report
    }
    if (tooLarge || body.size() + rest.size() > cap) throw std::runtime_error("picture is too large");
    body += rest;
    co_return body;
}

}  // namespace velto
