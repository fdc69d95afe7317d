#pragma once
// A photo as a phone camera stores it: 200 × 100 pixels, red on the left and blue on the right,
// with EXIF orientation 6 (turn a quarter clockwise to show). Upright it stands 100 × 200, red
// above blue.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace velto::testing_support {

inline QByteArray turnedPhoto() {
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) stored.setPixelColor(x, y, Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // A minimal EXIF segment holding only the orientation, right after the start-of-image marker.
    jpeg.insert(2, QByteArray::fromHex("ffe10022457869660000"
                                       "4d4d002a00000008"
                                       "0001"
                                       "011200030000000100060000"
                                       "00000000"));
    return jpeg;
}

}  // namespace velto::testing_support
