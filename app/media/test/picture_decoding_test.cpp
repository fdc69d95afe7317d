#include "media/src/picture_decoding.h"

#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace velto;

namespace {

QByteArray encoded(int width, int height, const char* format) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

quint32 crc32Of(const char* data, int length) {
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) {
        crc ^= uchar(data[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims another size (its CRC mended), as a hostile file would.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded(8, 8, "PNG");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = crc32Of(png.constData() + 12, 17);
    qToBigEndian(crc, png.data() + 29);
    return png;
}

}  // namespace

TEST(PictureDecoding, WhatCannotBeDrawnAnswersNone) {
    const QByteArray jpeg = encoded(64, 48, "JPEG");
    QByteArray noise(4096, 0);
    for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"a truncated JPEG", jpeg.left(jpeg.size() * 2 / 3)},
        {"random bytes", noise},
        {"a PNG of 20000 x 20000", pngClaiming(20000, 20000)},
        {"empty bytes", QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodePictureNow(c.bytes, {}).has_value()) << c.what;
        EXPECT_FALSE(waitForTask(decodePicture(c.bytes, {})).has_value()) << c.what;
    }
    EXPECT_TRUE(decodePictureNow(jpeg, {}).has_value());
    EXPECT_TRUE(jpegIsWhole(jpeg));
    EXPECT_FALSE(jpegIsWhole(jpeg.left(jpeg.size() - 2)));
}

TEST(PictureDecoding, ReadsAtMostTheDrawnSize) {
    const QByteArray jpeg = encoded(1600, 1200, "JPEG");
    EXPECT_EQ(decodePictureNow(jpeg, {.cacheWidth = 240})->size(), QSize(240, 180));
    EXPECT_EQ(decodePictureNow(jpeg, {.box = QSize(400, 400)})->size(), QSize(400, 300));
    EXPECT_EQ(decodePictureNow(jpeg, {.box = QSize(400, 400), .fit = PictureFit::cover})->size(), QSize(533, 400));
    // Never larger than the picture itself.
    EXPECT_EQ(decodePictureNow(jpeg, {.cacheWidth = 4000})->size(), QSize(1600, 1200));
    EXPECT_EQ(decodePictureNow(jpeg, {})->size(), QSize(1600, 1200));
}
