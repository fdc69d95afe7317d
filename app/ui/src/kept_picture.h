#pragma once
// The kit's small round pieces (badges, fold arrows, glyph icons) are drawn the same way every
// time for the same look, and a list or a panel shows many of them. Each is drawn once into a
// picture kept in Qt's picture cache under a key that names all it depends on, and a repaint
// copies the picture.
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

namespace velto {

// The picture kept under `key`, or, the first time, `draw` run on a transparent picture of `size`
// (in device-independent pixels) at `pixelRatio`, antialiased, then kept.
QPixmap keptPicture(const QString& key, QSizeF size, qreal pixelRatio, const std::function<void(QPainter&)>& draw);

}  // namespace velto
