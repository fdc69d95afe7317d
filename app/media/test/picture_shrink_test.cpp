/*
 * Feeds generated pictures to the shrinking step and compares the bytes that come back. Large
 * opaque photos must return as smaller JPEGs, upright and within the size cap, while other input
 * must return unchanged. The last test puts a picture on the clipboard and reads it back from
 * there.
 */
#include "media/src/picture_shrink.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace velto;

namespace {
// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encoded(const QImage& picture, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, quality);
    return bytes;
}

// A busy picture, so its JPEG is large.
QImage photo(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Writes whole rows directly, which is much faster than setPixel for millions of pixels.
        // The cast holds because Format_RGB32 stores each pixel as one QRgb.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = qRgb((x * 7 + y * 3) % 256, (x ^ y) % 256, (x * y) % 251);
    }
    return picture;
}
}  // namespace

TEST(ShrinkPicture, CapsTheLongestSideAsJpeg) {
    struct Case {
        QSize from, to;
    };
    // The longest side becomes 1500 and the other keeps the ratio: 4000 x 3000 is scaled by 0.375,
    // which gives 1500 x 1125.
    const Case cases[] = {{{4000, 3000}, {1500, 1125}}, {{3000, 4000}, {1125, 1500}}, {{1600, 1600}, {1500, 1500}}};
    for (const auto& c : cases) {
        const QByteArray original = encoded(photo(c.from.width(), c.from.height()), "JPEG", 95);
        const QByteArray shrunk = waitForTask(shrinkPicture(original));
        // Every JPEG starts with these two bytes.
        EXPECT_TRUE(shrunk.startsWith("\xff\xd8"));
        EXPECT_LT(shrunk.size(), original.size());
        EXPECT_EQ(QImage::fromData(shrunk).size(), c.to);
    }
}

TEST(ShrinkPicture, LeavesWhatItShouldNotTouch) {
    // Larger than the cap on both sides, so only its transparency, which JPEG cannot hold, keeps
    // it from being converted.
    QImage transparent(2000, 2000, QImage::Format_ARGB32);
    transparent.fill(qRgba(10, 20, 30, 100));
    const QByteArray cases[] = {
        QByteArray("GIF89a") + QByteArray(5000, 'x'),      // a GIF, never decoded
        QByteArray("GIF89a"),                              // six bytes: not taken as a GIF, not a picture
        QByteArray("no picture at all"),
        encoded(transparent, "PNG"),
        encoded(photo(40, 30), "JPEG", 10),                // re-encoding would be larger
    };
    // Compares the bytes themselves, so even re-encoding to the same picture would fail.
    for (const QByteArray& bytes : cases) EXPECT_EQ(waitForTask(shrinkPicture(bytes)), bytes);
}

TEST(ShrinkPicture, TurnsExifRotatedPhotosUpright) {
    // A JPEG whose EXIF says "turn 90° clockwise": QImage writes the orientation as text.
    QImage wide = photo(3200, 1600);
    QByteArray jpeg = encoded(wide, "JPEG", 95);
    // Orientation 6 in a minimal EXIF segment right after the start-of-image marker.
    const QByteArray exif = QByteArray::fromHex("ffe10022457869660000" "4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
    // Offset 2 is just behind the two-byte start marker, which has to stay first.
    jpeg.insert(2, exif);
    // fromData ignores the orientation, so the width is still 3200 here. Turned upright the photo
    // is 1600 x 3200, and the cap makes that 750 x 1500.
    ASSERT_EQ(QImage::fromData(jpeg).width(), 3200);
    const QByteArray shrunk = waitForTask(shrinkPicture(jpeg));
    EXPECT_EQ(QImage::fromData(shrunk).size(), QSize(750, 1500));
}

TEST(ImageClipboard, PutsPicturesAsPngAndRefusesNonsense) {
    const QByteArray jpeg = encoded(photo(20, 10), "JPEG");
    EXPECT_TRUE(waitForTask(ImageClipboard::write(jpeg)));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(20, 10));
    // Starts after the successful write, so the line found below can only come from the refused
    // one.
    DebugLineCapture lines;
    EXPECT_FALSE(waitForTask(ImageClipboard::write("not a picture")));
    EXPECT_TRUE(lines.contains("clipboard image: "));
}
