#pragma once
// The tune adjustments as one colour transform of the photo: brightness, contrast, saturation,
// exposure, hue, temperature, fade and tint, each from -1 to 1 (fade from 0 to 1).
#include "photo_editor/src/photo_document.h"

#include <QImage>
#include <qcoro/qcorotask.h>

namespace velto {

bool isUntuned(const TuneValues& values);
// The range a member may set an adjustment in.
std::pair<double, double> tuneRange(TuneKind kind);
QImage tunedNow(const QImage& picture, const TuneValues& values);
// In a background worker.
QCoro::Task<QImage> tuned(QImage picture, TuneValues values);

}  // namespace velto
