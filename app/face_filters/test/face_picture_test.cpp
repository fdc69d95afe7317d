// The face picture's JPEG: the looks drawn on every face, the EXIF data carried over upright, at
// the new size and without its thumbnail, read back with libexif.
#include "face_filters/src/face_picture.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>

namespace velto {
namespace {

// Lets unique_ptr drop the single reference that exif_data_new or exif_data_new_from_data hands
// out.
struct ExifFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using Exif = std::unique_ptr<ExifData, ExifFree>;

// Adds an empty entry for the tag and returns it for filling in. It has to join the directory
// before it is initialized, because libexif looks up the byte order through the entry's parents
// and does nothing without them. After the unref the directory holds the only reference, so the
// returned pointer is borrowed and lives as long as the data.
ExifEntry* put(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    exif_entry_unref(entry);
    return entry;
}

// A JPEG of the picture whose EXIF data says it is turned (orientation 6), 10 by 20 pixels,
// with a thumbnail directory.
QByteArray turnedJpeg(const QImage& picture) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    Exif data(exif_data_new());
    // Set before any value is stored, because numbers are encoded into an entry's bytes in this
    // order at once.
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    exif_set_short(put(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION)->data, order, 6);
    ExifEntry* width = put(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_WIDTH);
    ExifEntry* height = put(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_LENGTH);
    // libexif chooses the format when it initializes a size tag, so the value is written in
    // whichever width the entry got. Writing a long into a two-byte entry would overrun its
    // buffer.
    for (auto [entry, value] : {std::pair{width, 10}, std::pair{height, 20}}) {
        if (entry->format == EXIF_FORMAT_SHORT) exif_set_short(entry->data, order, ExifShort(value));
        else exif_set_long(entry->data, order, ExifLong(value));
    }
    put(data.get(), EXIF_IFD_1, EXIF_TAG_X_RESOLUTION);
    put(data.get(), EXIF_IFD_1, EXIF_TAG_COMPRESSION);
    // libexif writes the thumbnail directory only along with a thumbnail.
    QByteArray thumb;
    QBuffer thumbBuffer(&thumb);
    thumbBuffer.open(QIODevice::WriteOnly);
    picture.scaled(8, 8).save(&thumbBuffer, "JPEG");
    // Allocated with malloc because the ExifData takes ownership of the thumbnail and releases it
    // with its own allocator, which is free by default.
    data->data = static_cast<unsigned char*>(std::malloc(std::size_t(thumb.size())));
    std::memcpy(data->data, thumb.constData(), std::size_t(thumb.size()));
    data->size = unsigned(thumb.size());
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data.get(), &saved, &length);
    // Builds the APP1 segment by hand. Its length is big-endian and counts its own two bytes but
    // not the marker: for 300 bytes of EXIF data it is 302, written as 0x01 0x2E.
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((length + 2) >> 8)).append(char((length + 2) & 0xFF));
    segment.append(reinterpret_cast<const char*>(saved), qsizetype(length));
    std::free(saved);
    // Offset 2 is just behind the start-of-image marker, where the first segment belongs.
    jpeg.insert(2, segment);
    return jpeg;
}

// Reads a short or long tag in the data's own byte order. A missing entry gives 0, so a test that
// expects 1 or 240 also proves that the entry is there.
unsigned number(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry) return 0;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    return entry->format == EXIF_FORMAT_SHORT ? exif_get_short(entry->data, order) : exif_get_long(entry->data, order);
}

// Takes a whole JPEG; libexif finds the EXIF segment in it.
Exif exifOf(const QByteArray& jpeg) {
    return Exif(exif_data_new_from_data(reinterpret_cast<const unsigned char*>(jpeg.constData()), unsigned(jpeg.size())));
}

TEST(FacePicture, JpegOfTwoFacesComesBackUprightWithItsSize) {
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(qRgb(210, 210, 210));
    // The eyes are 30 pixels apart, which is the face's unit. The point (0.91, -0.05) checked
    // below therefore falls at about (87, 69) on the first face and (207, 69) on the second.
    const QList<FaceShape> faces{FaceShape::fromKeys({60, 120}, {45, 70}, {75, 70}), FaceShape::fromKeys({180, 120}, {165, 70}, {195, 70})};
    const QByteArray source = turnedJpeg(image);
    // These two checks guard the fixture: without a turned source and a filled thumbnail
    // directory, the later expectations would pass without proving anything.
    ASSERT_EQ(number(exifOf(source).get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION), 6u);
    ASSERT_GT(exifOf(source)->ifd[EXIF_IFD_1]->count, 0u);
    const FacePicture picture(image, faces, source);
    const QByteArray jpeg = waitForTask(picture.jpeg(FaceLook().toggled(FaceFilter::glasses)));

    Exif data = exifOf(jpeg);
    ASSERT_TRUE(data);
    EXPECT_EQ(number(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
    EXPECT_EQ(number(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_WIDTH), 240u);
    EXPECT_EQ(number(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_LENGTH), 160u);
    EXPECT_EQ(data->ifd[EXIF_IFD_1]->count, 0u);
    EXPECT_EQ(data->size, 0u);

    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Makes the reader obey the orientation tag. Had 6 been carried over, the picture would come
    // back as 160 by 240 and the size check would catch it.
    reader.setAutoTransform(true);
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), QSize(240, 160));
    // The glasses' hinge of each face is dark; the photo between the faces is not.
    for (const FaceShape& face : faces) EXPECT_LT(qGray(back.pixel(face.transform().map(QPointF(0.91, -0.05)).toPoint())), 80);
    EXPECT_GT(qGray(back.pixel(120, 20)), 190);
}

TEST(FacePicture, PhotoWithoutExifGivesJpegWithout) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray jpeg = waitForTask(FacePicture(image, {}, png).jpeg(FaceLook()));
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    // The explicit length keeps both zero bytes in the pattern; a plain C string would end at the
    // first one.
    EXPECT_FALSE(jpeg.contains(QByteArray("Exif\0\0", 6)));
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(32, 32));
}

TEST(FacePicture, NothingToReadBackFails) {
    // Built outside the try block, since a null image is accepted at construction and only
    // encoding it fails.
    const FacePicture empty(QImage(), {}, {});
    try {
        // waitForTask rethrows what the task threw, so the failure can be caught here like that of
        // a plain call.
        waitForTask(empty.jpeg(FaceLook()));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the picture could not be read back");
    }
}

TEST(FacePicture, OpensNothingWithoutAFaceDetector) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Without a detector the answer is an empty optional, not an exception, even though the bytes
    // are a readable picture.
    EXPECT_FALSE(waitForTask(FacePicture::open(png)).has_value());
}

}  // namespace
}  // namespace velto
