/*
 * Turns picture bytes into an image, shrinks it if it is wide, and lets ZXing look for a QR code
 * in it, either on the calling thread or on a worker.
 */
#include "qr_scan/src/qr_reading.h"

// The decoder's texts as UTF-8.
#define ZX_USE_UTF8 1

#include <QImage>
#include <QtConcurrent/QtConcurrentRun>
#include <ZXing/ReadBarcode.h>
#include <qcoro/qcorofuture.h>

namespace velto {

std::optional<QString> decodeQrPicture(const QByteArray& bytes) {
    QImage picture;
    if (!picture.loadFromData(bytes)) return std::nullopt;
    // Keeps the proportions: 1920 x 1080 becomes 960 x 540. Narrower pictures are not enlarged.
    if (picture.width() > kQrDecodeWidth) picture = picture.scaledToWidth(kQrDecodeWidth, Qt::SmoothTransformation);
    // Four bytes a pixel, read as one 32-bit value each: B, G, R, X in memory.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    try {
        // The view only borrows the pixels, so the converted image has to outlive the decoding.
        const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(), ZXing::ImageFormat::BGRX,
                                    int(pixels.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setBinarizer(ZXing::Binarizer::LocalAverage);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid()) return std::nullopt;
        return QString::fromStdString(result.text());
    } catch (const std::exception&) {
        // A decoder that throws counts as a picture without a code.
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> readQrFromPicture(QByteArray bytes) {
    // The worker gets its own copy of the bytes, so it does not depend on this coroutine's frame.
    auto decoding = QtConcurrent::run([bytes] { return decodeQrPicture(bytes); });
    const std::optional<QString> text = co_await decoding;
    co_return text;
}

}  // namespace velto
