/*
 * Re-encodes pictures as smaller JPEGs in a worker, and puts pictures on the clipboard from the
 * calling thread. Shrinking answers unreadable bytes or a failed encode with the input itself. The
 * clipboard path throws inside its own try block and turns that into false and a debug line.
 */
#include "media/src/picture_shrink.h"

#include "toolkit_core/src/debug_line.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

bool isGif(const QByteArray& bytes) { return bytes.size() > 6 && bytes.startsWith("GIF"); }

bool isPng(const QByteArray& bytes) { return bytes.size() > 8 && bytes.startsWith("\x89PNG"); }

QByteArray png(const QByteArray& bytes) {
    if (isPng(bytes)) return bytes;
    QImage frame = QImage::fromData(bytes);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (frame.isNull() || !buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG") || encoded.isEmpty())
        throw std::runtime_error("could not encode the picture");
    return encoded;
}

}  // namespace

QByteArray shrinkPictureNow(const QByteArray& bytes, ShrinkLimits limits) {
    // A GIF leaves before decoding, because the single read() below yields one frame and would
    // lose an animation.
    if (isGif(bytes)) return bytes;
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);  // EXIF orientation applied to the pixels
    QImage picture = reader.read();
    // JPEG has no alpha channel, so re-encoding would lose the transparency.
    if (picture.isNull() || picture.hasAlphaChannel()) return bytes;
    // Only the longer side is set and the other follows in proportion: at 1500, 4000x3000 becomes
    // 1500x1125 and 3000x4000 becomes 1125x1500.
    if (picture.width() > limits.longestSide || picture.height() > limits.longestSide) {
        picture = picture.height() > picture.width()
                      ? picture.scaledToHeight(limits.longestSide, Qt::SmoothTransformation)
                      : picture.scaledToWidth(limits.longestSide, Qt::SmoothTransformation);
    }
    QByteArray jpeg;
    QBuffer target(&jpeg);
    if (!target.open(QIODevice::WriteOnly) || !picture.save(&target, "JPEG", limits.jpegQuality)) return bytes;
    // On a tie the input wins. A scaled picture whose JPEG is not smaller is dropped too, so the
    // result can still exceed longestSide.
    return jpeg.size() < bytes.size() ? jpeg : bytes;
}

QCoro::Task<QByteArray> shrinkPicture(QByteArray bytes) {
    // The worker gets its own copy, and the answer is always a new buffer.
    QFuture<QByteArray> work = QtConcurrent::run([bytes = QByteArray(bytes.constData(), bytes.size())] {
        QByteArray result = shrinkPictureNow(bytes);
        return QByteArray(result.constData(), result.size());
    });
    co_return co_await work;
}

QCoro::Task<bool> ImageClipboard::write(QByteArray bytes) {
    try {
        QByteArray encoded = png(bytes);
        // png() passes bytes with a PNG signature through undecoded, so a damaged PNG shows up
        // only here, as a null picture.
        QImage picture = QImage::fromData(encoded, "PNG");
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (picture.isNull() || !clipboard) throw std::runtime_error("no clipboard for pictures");
        clipboard->setImage(picture);
        co_return true;
    } catch (...) {
        debugLine(QStringLiteral("clipboard image: ") + errorText(std::current_exception()));
    }
    co_return false;
}

}  // namespace velto
