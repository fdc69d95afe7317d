/*
 * Runs an edit's passes in a fixed order, each reading the file the one before it wrote, and turns
 * a drawn layer into the raw picture the render pass takes. `current` carries the path from pass
 * to pass and is the answer, so an edit that needs no pass answers the input path itself. An error
 * in a pass is held until the intermediate file is gone and then thrown again.
 */
#include "video_editor_minimal/src/video_edit_passes.h"

#include "ffmpeg/src/caption_burner.h"
#include "ffmpeg/src/caption_picture.h"
#include "ffmpeg/src/video_operations.h"

#include <QFile>
#include <QImage>
#include <chrono>
#include <exception>

namespace velto {

QCoro::Task<QString> makeEditedVideo(QString path, VideoEdit edit, std::optional<QByteArray> picture) {
    using std::chrono::milliseconds;
    QString current = path;
    QString filtered;
    std::exception_ptr failure;
    try {
        if (const QString chain = edit.shapeChain(); !chain.isEmpty()) {
            filtered = co_await filterVideo(path, chain);
            current = filtered;
        }
        if (edit.needsRender()) {
            VideoRender render;
            render.path = current;
            render.start = milliseconds(edit.startMs());
            render.end = milliseconds(edit.endMs());
            render.keepSound = edit.keepSound;
            render.mute = edit.mute;
            render.picture = std::move(picture);
            render.song = edit.song;
            render.songVolume = edit.songVolume;
            current = co_await renderVideo(std::move(render));
        }
        if (edit.spoken) {
            const QList<TimedWords> cues(edit.spoken->begin(), edit.spoken->end());
            // The trim's start and end go along with the cues because `current` may already be cut
            // to that range.
            const std::chrono::microseconds from = milliseconds(edit.startMs());
            const std::optional<std::chrono::microseconds> to = milliseconds(edit.endMs());
            const CaptionProgress quiet;
            current = co_await burnCaptions(current, cues, from, quiet, to);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The filtered file is only a step on the way, also when a later pass failed.
    if (!filtered.isEmpty() && (failure || filtered != current)) QFile::remove(filtered);
    if (failure) std::rethrow_exception(failure);
    co_return current;
}

std::optional<QByteArray> wordsPictureOf(const QImage& layer) {
    if (layer.isNull() || layer.width() <= 0 || layer.height() <= 0) return std::nullopt;
    const QImage straight = layer.convertToFormat(QImage::Format_RGBA8888);
    QByteArray rgba;
    rgba.reserve(qsizetype(straight.width()) * straight.height() * 4);
    // Copies exactly width × 4 bytes of each row, so padding at the end of a scan line stays out:
    // a 640 × 480 layer gives 1,228,800 bytes.
    for (int row = 0; row < straight.height(); ++row)
        rgba.append(reinterpret_cast<const char*>(straight.constScanLine(row)), qsizetype(straight.width()) * 4);
    return tgaFromRgba(rgba, straight.width(), straight.height());
}

}  // namespace velto
