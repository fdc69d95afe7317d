#pragma once
// Writes timed captions into the picture of a video. Each caption is drawn by the app as a
// picture of the bottom strip, and FFmpeg lays the pictures over the video one minute at a
// time in a work folder that survives a failure, so a second run on the same video and
// captions starts at the part that was not finished. Only a successful join removes it.
#include "ffmpeg/src/caption_plan.h"

#include <QByteArray>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

// (fraction 0..1, status text)
using CaptionProgress = std::function<void(double, const QString&)>;

// The captioned video, or `path` itself when no cue falls within from..to.
QCoro::Task<QString> burnCaptions(QString path, QList<TimedWords> cues, std::chrono::microseconds from = {},
                                  CaptionProgress onProgress = {},
                                  std::optional<std::chrono::microseconds> to = std::nullopt);

// The minute-by-minute burner. `picture(text)` draws one caption strip; `top` is the row at
// which the strip is laid over the frame. Throws CameraMediaException.
QCoro::Task<QString> captionVideo(QString path, std::vector<CaptionEntry> entries, CaptionProgress onProgress,
                                  std::function<QByteArray(const QString&)> picture, int top);

// The work folder of a key text, under the temporary folder.
QString captionWorkFolder(const QString& keyText);

}  // namespace velto
