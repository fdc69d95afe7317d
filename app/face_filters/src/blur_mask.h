#pragma once
// Blurred fills for the face looks: QPainter has no blur mask filter, so a blurred shape is drawn
// into an offscreen layer in device pixels, blurred there, and composited with the paint's blend
// mode. Compositing layers of the looks use the same offscreen form.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <optional>

namespace velto {

// Blurs a premultiplied image in place with three box passes each way, close to a Gaussian of
// the given sigma in pixels; what lies past the edges counts as transparent.
void blurImage(QImage& image, double sigma);

// Fills `path` (in the canvas's current coordinates) with `brush`, its edge blurred by `sigma`
// in the same coordinates, blended with `mode`. A sigma of 0 fills the path directly.
void fillBlurred(QPainter& canvas, const QPainterPath& path, const QBrush& brush, double sigma,
                 QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

// An offscreen layer over a rectangle of the canvas's current coordinates: what is drawn on
// painter() is composited onto the canvas, source over, when the layer closes.
class PaintLayer {
public:
    PaintLayer(QPainter& canvas, const QRectF& bounds);
    ~PaintLayer();
    PaintLayer(const PaintLayer&) = delete;
    PaintLayer& operator=(const PaintLayer&) = delete;

    QPainter& painter() { return painter_; }

private:
    QPainter& canvas_;
    QRect area_;  // in device pixels
    QImage image_;
    QPainter painter_;
};

}  // namespace velto
