#pragma once
// Made pictures put down on a frame's image: the part of a picture that holds anything, and
// pictures put down straight on the pixels of the image under a canvas, in bands of rows side by
// side on the thread pool.
#include <QImage>
#include <QPoint>
#include <vector>

class QPainter;

namespace velto::framePixels {

// The part of a made picture that holds anything, with where it lies in the picture as its
// offset(): the rest puts nothing down, and a kept overlay then costs less to put down and to
// keep. The picture itself when nearly all of it is inked, or none of it.
QImage inkedPartOf(const QImage& picture);

// A picture to put down with its top left corner on a device pixel.
struct PutDown {
    const QImage* picture;
    QPoint at;
};

// The image under the canvas when pictures can be put down on its pixels directly: the canvas
// draws into it at once, and nothing clips it or shares its pixels.
QImage* directImageOf(QPainter& canvas);

// Puts the pictures down in order on `target`, cut into bands of rows that are put down side by
// side on the thread pool once there is enough to put down. Each pixel is blended the same
// whichever band it falls in.
void putDownInBands(QImage& target, const std::vector<PutDown>& pictures);

}  // namespace velto::framePixels
