/*
 * Finds the box of nonzero 32-bit pixels in a picture and cuts it out, reaches the raster image
 * behind a painter, and draws pictures onto an image through row ranges of its own memory. Drawing
 * reads only the position given with each picture, so a cut part's offset() must already be added
 * to it. Every band goes through the whole list in order, which keeps overlaps stacked the same.
 */
#include "create/src/create_frame_put_down.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <numeric>

namespace velto::framePixels {

QImage inkedPartOf(const QImage& picture) {
    const int w = picture.width();
    int left = w;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        int first = 0;
        while (first < w && !row[first]) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (!row[last]) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    const QRect inked(left, top, right - left + 1, bottom - top + 1);
    // In a 100 × 100 picture a 95 × 95 box (9025) returns the whole, a 90 × 100 one (9000) is cut.
    if (top < 0 || qint64(inked.width()) * inked.height() > qint64(w) * picture.height() * 9 / 10) return picture;
    QImage part = picture.copy(inked);
    part.setOffset(inked.topLeft());
    return part;
}

QImage* directImageOf(QPainter& canvas) {
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image || canvas.hasClipping() || !canvas.paintEngine() ||
        canvas.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->isDetached() ? image : nullptr;
}

void putDownInBands(QImage& target, const std::vector<PutDown>& pictures) {
    constexpr qint64 pixelsPerBand = 256 * 1024;
    constexpr int mostBands = 8;
    qint64 pixels = 0;
    for (const PutDown& put : pictures) pixels += qint64(put.picture->width()) * put.picture->height();
    const int rows = target.height();
    // One 1920 × 1080 picture on 1080 rows gives min(7, 33) = 7 bands, given at least 7 threads.
    const int bands = int(std::clamp<qint64>(std::min<qint64>(pixels / pixelsPerBand, rows / 32), 1,
                                             std::min(mostBands, QThreadPool::globalInstance()->maxThreadCount())));
    // Taken once before the bands start, since bits() may detach the image.
    uchar* bits = target.bits();
    const auto putBand = [&](int band) {
        const int top = rows * band / bands;
        const int bottom = rows * (band + 1) / bands;
        QImage rowsOf(bits + qsizetype(top) * target.bytesPerLine(), target.width(), bottom - top,
                      target.bytesPerLine(), target.format());
        QPainter inside(&rowsOf);
        for (const PutDown& put : pictures) {
            const QRect on = QRect(put.at, put.picture->size()) & QRect(0, top, target.width(), bottom - top);
            if (on.isEmpty()) continue;
            // Both rectangles have the same size, so nothing is scaled.
            inside.drawImage(QRectF(on.translated(0, -top)), *put.picture, QRectF(on.translated(-put.at)));
        }
    };
    if (bands == 1) {
        putBand(0);
        return;
    }
    std::vector<int> all(static_cast<size_t>(bands));
    std::iota(all.begin(), all.end(), 0);
    // Blocks until every band is done, as putBand refers to locals here.
    QtConcurrent::blockingMap(all, putBand);
}

}  // namespace velto::framePixels
