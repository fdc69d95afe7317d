#pragma once
// Pictures decoded for drawing, off the UI loop and at no more than the size they are drawn
// at, so a thumbnail of a large photo stays small in memory. Whatever cannot be drawn answers
// none: bytes no codec reads, a JPEG that breaks off, and pictures so large that even their
// header is a threat (more pixels than maxPicturePixels).
#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

// More than any phone camera takes; a header that claims more is refused before decoding.
inline constexpr qint64 maxPicturePixels = 200'000'000;
// Files larger than this are not read for drawing.
inline constexpr qint64 maxPictureFileBytes = 256ll * 1024 * 1024;

enum class PictureFit {
    contain,  // the whole picture inside the box
    cover,    // the box filled, the picture cut at two sides
};

struct PictureBound {
    // The width to decode at (none: the box decides).
    std::optional<int> cacheWidth{};
    // The box it is drawn in, in device pixels; empty: full size.
    QSize box{};
    PictureFit fit = PictureFit::contain;
};

// On the calling thread.
std::optional<QImage> decodePictureNow(const QByteArray& bytes, const PictureBound& bound);
// In a background worker; bytes from memory or the file at `path`.
QCoro::Task<std::optional<QImage>> decodePicture(QByteArray bytes, PictureBound bound);
QCoro::Task<std::optional<QImage>> decodePictureFile(QString path, PictureBound bound);

// True unless the bytes are a JPEG whose segments end before its end-of-image marker.
bool jpegIsWhole(const QByteArray& bytes);

// Downloads a picture with the request headers through the app's HTTP client; `onProgress`
// hears (bytes so far, bytes expected or -1). Throws on a transport failure, a refusal, or a
// body past `cap` bytes (announced or not), which is cut off there.
QCoro::Task<QByteArray> fetchPicture(QString url, QMap<QString, QString> headers,
                                     std::function<void(qint64, qint64)> onProgress = {},
                                     qint64 cap = maxPictureFileBytes);

}  // namespace velto
