#pragma once
// A decoded photo with the faces found in it: it paints the photo with a look and writes the
// result as a JPEG that keeps the photo's EXIF data, set upright and to the new size. No face
// detector exists on this platform, so `open` finds no picture; the rest runs on pictures
// built from a detector's shapes (or by hand).
#include "face_filters/src/face_look.h"
#include "face_filters/src/face_shape.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <optional>
#include <qcoro/qcorotask.h>

class QPainter;

namespace velto {

class FacePicture {
public:
    // `bytes`: the encoded photo the image came from, whose EXIF data the output keeps.
    FacePicture(QImage image, QList<FaceShape> faces, QByteArray bytes);

    // The photo decoded upright with one shape per face; none when no picture can be made,
    // which on this platform, without a face detector, is always.
    static QCoro::Task<std::optional<FacePicture>> open(QByteArray bytes);

    QSizeF size() const { return QSizeF(image_.size()); }
    const QImage& image() const { return image_; }
    const QList<FaceShape>& faces() const { return faces_; }

    void paint(QPainter& canvas, const FaceLook& look) const;
    // The photo with the look drawn in, as JPEG bytes, drawn and encoded on a worker. Throws
    // std::runtime_error when the drawing cannot be read back or encoded.
    QCoro::Task<QByteArray> jpeg(FaceLook look) const;

    void dispose();

private:
    struct Encoded {
        QByteArray jpeg;
        const char* failure = nullptr;
    };
    Encoded encoded(const FaceLook& look) const;

    QImage image_;
    QList<FaceShape> faces_;
    QByteArray bytes_;
};

// The JPEG of raw RGBA pixels at quality 93, carrying `source`'s EXIF data with the orientation
// set upright, the image size set to the new one where it is given and the thumbnail removed;
// without readable EXIF data in `source`, without any. Empty when
// the encoder fails.
QByteArray encodeFaceJpeg(const QByteArray& rgba, QSize size, const QByteArray& source);

}  // namespace velto
