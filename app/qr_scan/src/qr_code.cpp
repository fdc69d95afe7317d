/*
 * Encodes a text's UTF-8 bytes with libqrencode, keeps the result as one flat table of modules,
 * row by row, and paints that table as squares.
 */
#include "qr_scan/src/qr_code.h"

#include <QPainter>
#include <memory>
#include <qrencode.h>

namespace velto {

QrCode QrCode::of(const QString& text) {
    QrCode code;
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> made(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    // The library gives null when it cannot encode, for example when the text is too long for the
    // largest code.
    if (!made) return code;
    code.size_ = made->width;
    code.modules_.resize(size_t(made->width) * size_t(made->width));
    // Only the lowest bit tells dark from light; the other bits describe the module's role.
    for (size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = (made->data[i] & 1) != 0;
    return code;
}

QImage QrCode::image(int module, int margin) const {
    // The margin counts on both sides: 21 modules with a margin of 4 at 5 pixels each give (21 +
    // 8) * 5 = 145 pixels.
    const int side = (size_ + 2 * margin) * module;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (dark(x, y)) painter.fillRect((x + margin) * module, (y + margin) * module, module, module, Qt::black);
        }
    }
    return picture;
}

}  // namespace velto
