#pragma once
// A picture of one colour, encoded as the tests store members' pictures, scans and photos.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace velto::testing_support {

inline QByteArray solidPicture(const QColor& colour, QSize size = QSize(8, 8), const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace velto::testing_support
