#pragma once
// FFmpeg operations that make a new video from one: a cut by stream copy, a render with a
// picture laid over it and a song, a video filter chain, and the call recorder's mix of the
// other side's sound into a recorded video call. Results keep the source's metadata.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<QString> trimVideo(QString path, std::chrono::milliseconds start, std::chrono::milliseconds end,
                               bool mute);

struct VideoRender {
    QString path;
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    bool keepSound = false;
    bool mute = false;
    std::optional<QByteArray> picture;  // TGA over the whole frame, with transparency
    std::optional<QString> song;
    double songVolume = 1;
};

QCoro::Task<QString> renderVideo(VideoRender render);

QCoro::Task<QString> filterVideo(QString path, QString filter);

QCoro::Task<std::optional<QString>> mixCallVideo(QString video, QString otherSound);

}  // namespace velto
