/*
 * Draws a picture only when the cache lacks its key. A hit ignores the size, ratio and draw
 * function passed in.
 */
#include "ui/src/kept_picture.h"

#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

namespace velto {

QPixmap keptPicture(const QString& key, QSizeF size, qreal pixelRatio, const std::function<void(QPainter&)>& draw) {
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    picture = QPixmap(qCeil(size.width() * pixelRatio), qCeil(size.height() * pixelRatio));
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is cached and shared.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    QPixmapCache::insert(key, picture);
    return picture;
}

}  // namespace velto
