/*
 * Tests fetching pictures over HTTP and decoding them, using input made on the spot. Helpers
 * encode a generated image, forge a PNG header and serve a body of a chosen size from a local
 * port. The tests then check the download cap, the inputs that must give no picture, and the size
 * a decoded picture comes out at.
 */
#include "media/src/picture_decoding.h"

#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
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
        // Works bit by bit from the lowest bit. Subtracting that bit from 0 gives a mask of all
        // ones or all zeros, so the polynomial is mixed in only when the bit was set.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims another size (its CRC mended), as a hostile file would.
QByteArray pngClaiming(quint32 width, quint32 height) {
    // A PNG starts with 8 signature bytes, then the header chunk: 4 bytes length, 4 bytes type
    // from offset 12, and 13 bytes of data from 16. Width is at 16, height at 20 and the CRC at
    // 29. The CRC covers type and data, so 17 bytes from offset 12, and must be computed after
    // both sizes are written.
    QByteArray png = encoded(8, 8, "PNG");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = crc32Of(png.constData() + 12, 17);
    qToBigEndian(crc, png.data() + 29);
    return png;
}

// Answers every request with `size` bytes, with or without a length in its header.
class BodyServer {
public:
    BodyServer(qint64 size, bool announced) {
        // No port is given, so the system picks a free one; url() can name it only after this
        // call.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this, size, announced] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, size, announced] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
                if (announced) head += "Content-Length: " + QByteArray::number(size) + "\r\n";
                socket->write(head + "\r\n" + QByteArray(size, 'p'));
                // Closes only once the written bytes have gone out. When no length was announced,
                // this close is what tells the client that the body is complete.
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

}  // namespace

TEST(PictureDecoding, ANetworkPicturePastTheCapFails) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        // The body of 64 KiB fits a cap of 128 KiB and breaks one of 16 KiB. Without an announced
        // length, the excess shows only while bytes arrive, so both ways are tried.
        BodyServer server(64 * 1024, announced);
        EXPECT_EQ(waitForTask(fetchPicture(server.url(), {}, {}, 128 * 1024)).size(), 64 * 1024);
        BodyServer large(64 * 1024, announced);
        EXPECT_THROW(waitForTask(fetchPicture(large.url(), {}, {}, 16 * 1024)), std::runtime_error);
    }
}

TEST(PictureDecoding, WhatCannotBeDrawnAnswersNone) {
    const QByteArray jpeg = encoded(64, 48, "JPEG");
    QByteArray noise(4096, 0);
    QRandomGenerator seeded(61);  // the same bytes every run, so a failure can be repeated
    for (char& byte : noise) byte = char(seeded.bounded(256));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The forged PNG has a valid CRC, so its size has to be what rules it out: 20000 x 20000
    // pixels at 4 bytes each would take 1.6 GB.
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
    // A JPEG ends with a two-byte end marker; cutting just that off is enough to make it
    // incomplete.
    EXPECT_FALSE(jpegIsWhole(jpeg.left(jpeg.size() - 2)));
}

TEST(PictureDecoding, ReadsAtMostTheDrawnSize) {
    const QByteArray jpeg = encoded(1600, 1200, "JPEG");
    // The height follows the width: 240 / 1600 = 0.15, and 1200 x 0.15 = 180.
    EXPECT_EQ(decodePictureNow(jpeg, {.cacheWidth = 240})->size(), QSize(240, 180));
    // Without a fit the whole picture goes inside the box, so the smaller scale, 400 / 1600,
    // applies to both sides.
    EXPECT_EQ(decodePictureNow(jpeg, {.box = QSize(400, 400)})->size(), QSize(400, 300));
    // Cover fills the box, so the larger scale, 400 / 1200, applies and the width runs past it:
    // 1600 / 3 is about 533.
    EXPECT_EQ(decodePictureNow(jpeg, {.box = QSize(400, 400), .fit = PictureFit::cover})->size(), QSize(533, 400));
    // Never larger than the picture itself.
    EXPECT_EQ(decodePictureNow(jpeg, {.cacheWidth = 4000})->size(), QSize(1600, 1200));
    EXPECT_EQ(decodePictureNow(jpeg, {})->size(), QSize(1600, 1200));
}
