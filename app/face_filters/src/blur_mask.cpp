/*
 * Draws soft-edged shapes and temporary layers through offscreen premultiplied images measured in
 * device pixels. A blurred fill works out which device pixels its shape can reach, draws the shape
 * into an image of that size, blurs the image with three box passes and puts it back with the
 * canvas's transform reset. A layer takes the same route without the blur, from its constructor to
 * its destructor. Both rely on one offset, the top left of the covered area, which is subtracted
 * while drawing and used again as the place to composite.
 */
#include "face_filters/src/blur_mask.h"

#include <QPaintDevice>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velto {

namespace {

// Widths of the three boxes whose repeated average comes closest to a Gaussian of sigma.
std::array<int, 3> boxWidths(double sigma) {
    // Widths must be odd so that a box has a centre pixel. For sigma 2 the ideal width is √17 ≈
    // 4.12, so lower goes from 4 to 3 and upper is 5; m is 1.5, rounds to 2, and the passes are 3,
    // 3 and 5.
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int withLower = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) widths[std::size_t(i)] = i < withLower ? lower : upper;
    return widths;
}

// One box pass over `count` pixels spaced `step` apart, four channels each.
void boxLine(std::uint8_t* line, int count, int step, int radius, std::vector<int>& sums) {
    const int width = 2 * radius + 1;
    // The sums are kept apart from the line because the sliding window still has to subtract
    // original values after their pixels have been passed. Writing averages straight into the line
    // would corrupt those subtractions.
    sums.assign(std::size_t(count) * 4, 0);
    std::array<int, 4> running{};
    // The window around pixel i is [i − radius, i + radius]; outside pixels count as zero.
    for (int i = 0; i <= std::min(radius, count - 1); ++i) {
        for (int c = 0; c < 4; ++c) running[std::size_t(c)] += line[std::size_t(i) * std::size_t(step) + std::size_t(c)];
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) sums[std::size_t(i) * 4 + std::size_t(c)] = running[std::size_t(c)];
        const int entering = i + radius + 1;
        const int leaving = i - radius;
        for (int c = 0; c < 4; ++c) {
            if (entering < count) running[std::size_t(c)] += line[std::size_t(entering) * std::size_t(step) + std::size_t(c)];
            if (leaving >= 0) running[std::size_t(c)] -= line[std::size_t(leaving) * std::size_t(step) + std::size_t(c)];
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            const int sum = sums[std::size_t(i) * 4 + std::size_t(c)];
            // Dividing by the full width even at the ends makes edges fade to transparent. Half
            // the width is added to round to nearest: sum 13 over width 5 gives 15 / 5 = 3. All
            // four channels round alike, so no colour rises above its alpha.
            line[std::size_t(i) * std::size_t(step) + std::size_t(c)] = std::uint8_t((sum + width / 2) / width);
        }
    }
}

QRect deviceRect(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    return device ? QRect(0, 0, device->width(), device->height()) : QRect();
}

// The device pixels that a rectangle of the canvas's current coordinates covers, grown by
// `margin` pixels and kept within the device.
QRect coveredArea(const QPainter& canvas, const QRectF& bounds, double margin) {
    const QRectF mapped = canvas.combinedTransform().mapRect(bounds).adjusted(-margin, -margin, margin, margin);
    return mapped.toAlignedRect().intersected(deviceRect(canvas));
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int stride = int(image.bytesPerLine());
    // The pointer and stride are read after the conversion, which can replace the pixel buffer;
    // bits() also detaches the image from copies that share its data.
    std::uint8_t* bits = image.bits();
    std::vector<int> sums;
    for (int box : boxWidths(sigma)) {
        const int radius = (box - 1) / 2;
        // A width of 1 changes nothing. Below a sigma of about 0.58 all three boxes are that
        // narrow and the image stays as it is.
        if (radius <= 0) continue;
        for (int y = 0; y < height; ++y) boxLine(bits + std::size_t(y) * std::size_t(stride), width, 4, radius, sums);
        for (int x = 0; x < width; ++x) boxLine(bits + std::size_t(x) * 4, height, stride, radius, sums);
    }
}

void fillBlurred(QPainter& canvas, const QPainterPath& path, const QBrush& brush, double sigma, QPainter::CompositionMode mode) {
    const QTransform transform = canvas.combinedTransform();
    // A uniform face transform scales lengths by the square root of its determinant.
    const double pixels = sigma * std::sqrt(std::abs(transform.determinant()));
    canvas.save();
    canvas.setPen(Qt::NoPen);
    if (pixels < 0.25) {
        canvas.setCompositionMode(mode);
        canvas.setBrush(brush);
        canvas.drawPath(path);
        canvas.restore();
        return;
    }
    // Three sigmas leave room for the blur to fade out: at 6 pixels the margin is 19, while the
    // boxes of 11, 11 and 13 reach 5 + 5 + 6 = 16.
    const QRect area = coveredArea(canvas, path.boundingRect(), std::ceil(3 * pixels) + 1);
    if (area.isEmpty()) {
        canvas.restore();
        return;
    }
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // This scope ends the inner painter before the blur works on the layer's pixels.
        QPainter drawing(&layer);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.setPen(Qt::NoPen);
        drawing.setBrush(brush);
        // Qt applies the left factor first: the path is mapped to device pixels, then shifted so
        // that the area's corner lands on (0, 0).
        drawing.setTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
        drawing.drawPath(path);
    }
    blurImage(layer, pixels);
    // The layer is already in device pixels, so the canvas transform would otherwise be applied to
    // it twice.
    canvas.resetTransform();
    canvas.setCompositionMode(mode);
    canvas.drawImage(area.topLeft(), layer);
    canvas.restore();
}

PaintLayer::PaintLayer(QPainter& canvas, const QRectF& bounds) : canvas_(canvas), area_(coveredArea(canvas, bounds, 1)) {
    // An empty area still gets one pixel, so that painter() is usable; the destructor then
    // discards it.
    image_ = QImage(area_.isEmpty() ? QSize(1, 1) : area_.size(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setTransform(canvas.combinedTransform() * QTransform::fromTranslate(-area_.left(), -area_.top()));
}

PaintLayer::~PaintLayer() {
    // Painting on the image must end before it is drawn. The canvas is held by reference and must
    // outlive the layer.
    painter_.end();
    if (area_.isEmpty()) return;
    canvas_.save();
    canvas_.resetTransform();
    canvas_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas_.drawImage(area_.topLeft(), image_);
    canvas_.restore();
}

}  // namespace velto
