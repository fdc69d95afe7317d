#pragma once
// Every selfie picture leaves the camera as a plain JPEG: turned upright by its EXIF
// orientation and written anew without any metadata, on a background worker.
#include <QByteArray>
#include <qcoro/qcorotask.h>

namespace velto {

// Throws when the bytes are not a JPEG that decodes.
QCoro::Task<QByteArray> plainJpeg(QByteArray bytes);
// The same work on the calling thread.
QByteArray plainJpegNow(const QByteArray& bytes);

}  // namespace velto
