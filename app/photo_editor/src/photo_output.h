#pragma once
// The edited photo as the suite keeps it: a JPEG at the configured quality, transparent areas
// on white, every colour component at full resolution (no chroma subsampling), no larger than
// the configured size. Qt's JPEG writer always halves the colour, so libjpeg-turbo writes it.
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_editor_configs.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velto {

// The size the output of a `cropped` picture has: the same, or scaled down to fit `largest`.
QSize outputSize(QSizeF cropped, QSize largest);
// The edited photo: the document over the full-size `base`, tuned, rendered at output size
// and written as JPEG; empty when the writer fails. Runs on the calling thread.
QByteArray renderPhotoOutput(const QImage& base, const PhotoDocument& document, const PaintEditorConfigs& paint,
                             const EditorOutput& output);
// Empty when the writer fails.
QByteArray writeJpeg444(const QImage& picture, int quality, QColor background);

}  // namespace velto
