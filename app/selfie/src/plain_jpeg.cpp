#include "selfie/src/plain_jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

constexpr int kQuality = 88;

}  // namespace

QByteArray plainJpegNow(const QByteArray& bytes) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, "jpeg");
    // Qt's allocation limit stays in force, so a header that claims a huge picture is refused.
    reader.setAutoTransform(true);
    if (!reader.canRead()) throw std::runtime_error("The picture is not a JPEG.");
    const QImage upright = reader.read();
    if (upright.isNull()) throw std::runtime_error("The JPEG could not be read: " + reader.errorString().toStdString());
    QByteArray plain;
    QBuffer target(&plain);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(kQuality);
    if (!writer.write(upright)) throw std::runtime_error("The JPEG could not be written: " + writer.errorString().toStdString());
    return plain;
}

QCoro::Task<QByteArray> plainJpeg(QByteArray bytes) {
    // The failure's text crosses back to the loop as a value: QFuture would wrap the exception.
    struct Outcome {
        QByteArray bytes;
        QString error;
    };
    QFuture<Outcome> work = QtConcurrent::run([bytes] {
        try {
            return Outcome{plainJpegNow(bytes), {}};
        } catch (const std::exception& failure) {
            return Outcome{{}, QString::fromUtf8(failure.what())};
        }
    });
    const Outcome outcome = co_await work;
    if (!outcome.error.isEmpty()) throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.bytes;
}

}  // namespace velto
