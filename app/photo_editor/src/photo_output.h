#pragma once
// The edited photo as the suite keeps it: a JPEG at the configured quality, transparent areas
// on white, every colour component at full resolution (no chroma subsampling), no larger than
// the configured size. Qt's JPEG writer always halves the colour, so libjpeg-turbo writes it.
#include "photo_editor/src/photo_editor_configs.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velto {

// The size the output of a `cropped` picture has: the same, or scaled down to fit `largest`.
QSize outputSize(QSizeF cropped, QSize largest);
// Empty when the writer fails.
QByteArray writeJpeg444(const QImage& picture, int quality, QColor background = Qt::white);

}  // namespace velto
