#pragma once
// Questions about a media file answered by ffprobe, and the poster frames. Probes never throw:
// a failure answers none (or what was gathered) and writes one debug line.
#include "ffmpeg/src/media_information.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<std::optional<std::chrono::milliseconds>> videoLength(QString path);

// `count` JPEG pictures spread evenly over the video, leaving out its first and last moment.
QCoro::Task<QList<QByteArray>> videoFrames(QString path, int count = 5, int width = 256);

// The frame size as shown: width and height swapped for a quarter turn.
QCoro::Task<std::optional<QSize>> videoDisplaySize(QString path);

// The rotation of a stream in degrees, never negative, from its "rotate" tag or else its
// display matrix side data.
int rotationOf(const Json& properties);

// The sample rate of the first audio stream.
QCoro::Task<std::optional<int>> sampleRate(QString path);

// A finished video made fit for outside messaging apps; on this platform it is already fit.
QCoro::Task<QString> whatsappReady(QString path);

}  // namespace velto
