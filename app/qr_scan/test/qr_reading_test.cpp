// Reading back QR codes that libqrencode drew, from pictures of every kind a member may hand in.
#include "qr_scan/src/qr_code.h"
#include "qr_scan/src/qr_reading.h"

#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace velto {
namespace {

const QString kLink = QStringLiteral("http://127.0.0.1:8080/add/T4001");

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value, which this
// function cannot do. After a failed save the test goes on with whatever bytes were written.
QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format)) << format;
    return bytes;
}

TEST(QrReading, ReadsBackWhatWasDrawnInAnyPictureFormatAndSize) {
    const QrCode code = QrCode::of(kLink);
    ASSERT_FALSE(code.isEmpty());
    const QImage drawn = code.image(8);
    // A photo-sized copy: the code fills a 4,000 px wide picture.
    const QImage wide = drawn.scaledToWidth(4000, Qt::FastTransformation);
    QImage onGrey(1200, 900, QImage::Format_RGB32);
    onGrey.fill(QColor(180, 180, 180));
    // One dark pixel far from the code: the dark area now begins at the picture's corner, not at
    // the code's own edge at 300, 150.
    onGrey.setPixel(0, 0, qRgb(0, 0, 0));
    {
        // The inner block ends the painter before the picture is encoded below. The 600 px code
        // leaves 300 px at each side and 150 px above and below.
        QPainter painter(&onGrey);
        painter.drawImage(300, 150, drawn.scaled(600, 600));
    }
    const std::vector<std::pair<const char*, QByteArray>> pictures = {
        {"png", encoded(drawn, "PNG")},
        {"jpeg", encoded(drawn, "JPG")},
        {"webp", encoded(drawn, "WEBP")},
        {"4000 px wide", encoded(wide, "PNG")},
        {"inside a larger picture", encoded(onGrey, "PNG")},
    };
    // The label is streamed so that a failure tells which picture was not read.
    for (const auto& [what, bytes] : pictures) {
        EXPECT_EQ(waitForTask(readQrFromPicture(bytes)), kLink) << what;
    }
}

// Bad input has to give an empty answer, not an exception. The truncated case keeps the first
// third of a real PNG, so it still starts like a picture.
TEST(QrReading, GivesNothingForBytesWithoutACode) {
    QImage blank(400, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QByteArray png = encoded(QrCode::of(kLink).image(8), "PNG");
    const std::vector<std::pair<const char*, QByteArray>> pictures = {
        {"not a picture", QByteArray("%PDF-1.4 not a picture at all")},
        {"empty", QByteArray()},
        {"truncated", png.left(png.size() / 3)},
        {"no code", encoded(blank, "PNG")},
    };
    for (const auto& [what, bytes] : pictures) {
        EXPECT_EQ(waitForTask(readQrFromPicture(bytes)), std::nullopt) << what;
    }
}

}  // namespace
}  // namespace velto
