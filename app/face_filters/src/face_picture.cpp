/*
 * Combines a photo with a look and produces a JPEG that carries the photo's EXIF data. The
 * asynchronous call hands a copy of the picture to a worker, which paints into an offscreen image,
 * packs the pixels and encodes them; the outcome returns as bytes or a failure text that is thrown
 * in the awaiting coroutine. EXIF data is rewritten through libexif and spliced into the finished
 * JPEG, and if that cannot be done the JPEG goes out without it.
 */
#include "face_filters/src/face_picture.h"

#include "face_filters/src/face_painter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdlib>
#include <libexif/exif-data.h>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

constexpr int jpegQuality = 93;

struct ExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifHandle = std::unique_ptr<ExifData, ExifDataFree>;

// libexif can return a data object even for bytes that hold no EXIF, so a non-null pointer alone
// does not show that something was read.
bool hasEntries(ExifData* data) {
    for (ExifContent* content : data->ifd) {
        if (content && content->count > 0) return true;
    }
    return false;
}

// The size tags may be stored as 16-bit or 32-bit numbers. The entry keeps its format, and the
// size check keeps the write inside its buffer; other formats are left untouched.
void setNumber(ExifEntry* entry, ExifByteOrder order, unsigned value) {
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) {
        exif_set_short(entry->data, order, ExifShort(value));
    } else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
        exif_set_long(entry->data, order, ExifLong(value));
    }
}

// Upright, with the new size where the photo gave one, and no thumbnail; false when the
// orientation cannot be set.
bool rewriteExif(ExifData* data, QSize size) {
    const ExifByteOrder order = exif_data_get_byte_order(data);
    ExifContent* ifd0 = data->ifd[EXIF_IFD_0];
    if (!ifd0) return false;
    ExifEntry* orientation = exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION);
    if (!orientation) {
        orientation = exif_entry_new();
        if (!orientation) return false;
        // Adding comes before initialising because libexif needs the entry's parent to set it up.
        // The content takes its own reference, so the unref below gives up only ours and the
        // pointer stays usable.
        exif_content_add_entry(ifd0, orientation);
        exif_entry_initialize(orientation, EXIF_TAG_ORIENTATION);
        exif_entry_unref(orientation);
    }
    // Giving up here drops the EXIF data altogether, since an old orientation kept on upright
    // pixels would make viewers turn the picture again.
    if (orientation->format != EXIF_FORMAT_SHORT || orientation->size < 2) return false;
    exif_set_short(orientation->data, order, 1);
    if (ExifEntry* width = exif_content_get_entry(ifd0, EXIF_TAG_IMAGE_WIDTH)) setNumber(width, order, unsigned(size.width()));
    if (ExifEntry* height = exif_content_get_entry(ifd0, EXIF_TAG_IMAGE_LENGTH)) setNumber(height, order, unsigned(size.height()));
    // The second directory describes the thumbnail, and data->data holds its bytes. Both go, as
    // the old thumbnail would show the photo without the look.
    ExifContent* ifd1 = data->ifd[EXIF_IFD_1];
    while (ifd1 && ifd1->count > 0) exif_content_remove_entry(ifd1, ifd1->entries[0]);
    if (data->data) {
        std::free(data->data);
        data->data = nullptr;
        data->size = 0;
    }
    return true;
}

// The APP1 segment of the source's EXIF data rewritten for the new picture; empty when there is
// none or it does not read.
QByteArray exifSegment(const QByteArray& source, QSize size) {
    if (source.isEmpty()) return {};
    ExifHandle data(exif_data_new_from_data(reinterpret_cast<const unsigned char*>(source.constData()), unsigned(source.size())));
    if (!data || !hasEntries(data.get()) || !rewriteExif(data.get(), size)) return {};
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data.get(), &saved, &length);
    // Takes ownership before the checks, so the early return frees the buffer too.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, &std::free);
    // The segment's length counts its own two bytes and must fit in sixteen bits.
    if (!saved || length == 0 || length + 2 > 0xFFFF) return {};
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    // High byte first, as JPEG requires: 1000 bytes of data give 1002, written as 03 EA. The saved
    // data already begins with the Exif header, so none is added.
    segment.append(char((length + 2) >> 8)).append(char((length + 2) & 0xFF));
    segment.append(reinterpret_cast<const char*>(saved), qsizetype(length));
    return segment;
}

}  // namespace

FacePicture::FacePicture(QImage image, QList<FaceShape> faces, QByteArray bytes)
    : image_(std::move(image)), faces_(std::move(faces)), bytes_(std::move(bytes)) {}

QCoro::Task<std::optional<FacePicture>> FacePicture::open(QByteArray) { co_return std::nullopt; }

void FacePicture::paint(QPainter& canvas, const FaceLook& look) const {
    canvas.drawImage(QPointF(0, 0), image_);
    if (look.isNone()) return;
    // No time is passed, so animated filters appear in their still pose. Faces later in the list
    // paint over earlier ones.
    for (const FaceShape& face : faces_) paintFaceLook(canvas, face, look);
}

QCoro::Task<QByteArray> FacePicture::jpeg(FaceLook look) const {
    // Drawing every look on a large photo takes long, so the worker draws as well as encodes; it
    // gets its own copy of the picture and of the photo's bytes.
    QFuture<Encoded> encoding = QtConcurrent::run([picture = *this, look = std::move(look)] { return picture.encoded(look); });
    Encoded result = co_await encoding;
    if (result.failure) throw std::runtime_error(result.failure);
    co_return std::move(result.jpeg);
}

FacePicture::Encoded FacePicture::encoded(const FaceLook& look) const {
    // Null when the picture is empty, as after dispose(), or when memory runs out; painting is
    // then skipped and the check below reports the failure.
    QImage drawn(image_.size(), QImage::Format_ARGB32_Premultiplied);
    if (!drawn.isNull()) {
        drawn.fill(Qt::transparent);
        QPainter canvas(&drawn);
        paint(canvas, look);
    }
    const QImage rgba = drawn.convertToFormat(QImage::Format_RGBA8888);
    // Frees the first buffer before the pixels are copied again; a 4000 by 3000 photo takes 48 MB
    // per copy.
    drawn = QImage();
    if (rgba.isNull() || rgba.sizeInBytes() == 0) return {{}, "the picture could not be read back"};
    QByteArray pixels;
    pixels.reserve(qsizetype(rgba.width()) * rgba.height() * 4);
    // Copies row by row so that the result has exactly width * 4 bytes per line, the layout
    // encodeFaceJpeg expects.
    for (int y = 0; y < rgba.height(); ++y) pixels.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4);
    QByteArray jpeg = encodeFaceJpeg(pixels, rgba.size(), bytes_);
    if (jpeg.isEmpty()) return {{}, "the picture could not be encoded"};
    return {std::move(jpeg), nullptr};
}

// Releases the image and shapes but keeps the encoded bytes. Painting then shows nothing, and
// jpeg() throws.
void FacePicture::dispose() {
    image_ = QImage();
    faces_.clear();
}

QByteArray encodeFaceJpeg(const QByteArray& rgba, QSize size, const QByteArray& source) {
    // Wraps the caller's bytes without copying, so rgba must hold at least width * height * 4
    // bytes.
    const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), size.width(), size.height(), size.width() * 4,
                       QImage::Format_RGBA8888);
    QByteArray jpeg;
    QBuffer target(&jpeg);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) return {};
    const QByteArray exif = exifSegment(source, size);
    // Right after the start-of-image marker.
    if (!exif.isEmpty() && jpeg.startsWith("\xFF\xD8")) jpeg.insert(2, exif);
    return jpeg;
}

}  // namespace velto
