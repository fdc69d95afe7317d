#pragma once
// Reading a QR code out of the bytes of a picture file (any format the image codecs know),
// off the UI loop: the camera scanner decodes its stills with it, and pages read screenshots.
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

// Pictures wider than this are scaled down before decoding, which keeps a decode short.
constexpr int kQrDecodeWidth = 960;

// The code's text, or none for bytes that are no picture or a picture without a code. Pure:
// safe on any thread.
std::optional<QString> decodeQrPicture(const QByteArray& bytes);

// decodeQrPicture on a background worker.
QCoro::Task<std::optional<QString>> readQrFromPicture(QByteArray bytes);

}  // namespace velto
