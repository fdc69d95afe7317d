/*
 * Answers single questions about a media file by running ffprobe, and takes still pictures from a
 * video with ffmpeg. Each question runs its own probe and nothing is cached, so a caller that asks
 * for length and size starts two processes. Exceptions do not reach the caller: they go to the
 * debug line, and the result is empty. videoFrames builds on videoLength, since it needs the
 * length to spread its pictures.
 */
#include "ffmpeg/src/media_probes.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace velto {

using std::chrono::milliseconds;

QCoro::Task<std::optional<milliseconds>> videoLength(QString path) {
    try {
        MediaInformation information = co_await FFmpegRunner::instance().probe(path);
        bool ok = false;
        double seconds = json::text(information.format, "duration").toDouble(&ok);
        if (!ok || !std::isfinite(seconds)) co_return std::nullopt;
        co_return milliseconds(std::llround(seconds * 1000));
    } catch (...) {
        debugLine(QStringLiteral("video length: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<QByteArray>> videoFrames(QString path, int count, int width) {
    QList<QByteArray> frames;
    if (count <= 0) co_return frames;
    auto length = co_await videoLength(path);
    if (!length || length->count() <= 0) co_return frames;
    try {
        const QString folder = AppFolders::temporaryChild(QStringLiteral("check_frames"));
        if (folder.isEmpty()) co_return frames;
        for (int i = 1; i <= count; ++i) {
            // Spreads the pictures inside the video, away from both ends: 60 s and a count of 3
            // give 15, 30 and 45 s. Multiplying before dividing keeps the rounding loss below a
            // millisecond.
            const milliseconds position(length->count() * i / (count + 1));
            const QString output =
                QStringLiteral("%1/%2_%3.jpg").arg(folder).arg(Clock::nowUtc().micros()).arg(i);
            // The file is made first under a new name, so "-y" below overwrites only that empty
            // file. A position whose file cannot be made is left out, so the list may be shorter
            // than `count`.
            if (!AppFolders::createNewFile(output)) continue;
            // With "-ss" before "-i", FFmpeg seeks in the input instead of decoding everything up
            // to the position. The -2 keeps the proportions with an even height: 1920×1080 at
            // width 320 becomes 320×180.
            const QStringList arguments{"-y", "-ss", secondsText(position), "-i", path, "-an", "-frames:v", "1",
                                        "-vf", QStringLiteral("scale=%1:-2").arg(width), "-q:v", "4", output};
            FFmpegSession session = co_await FFmpegRunner::instance().run(arguments);
            QFile file(output);
            if (session.succeeded() && file.open(QIODevice::ReadOnly)) frames << file.readAll();
            file.close();
            if (file.exists()) file.remove();
        }
    } catch (...) {
        debugLine(QStringLiteral("video frames: ") + errorText(std::current_exception()));
    }
    co_return frames;
}

// Gives the turn in degrees without its sign, so −90 and 90 look the same; that is enough to tell
// whether the sides are swapped, but not which way to turn. A readable "rotate" tag wins over the
// side data, and without either the result is 0.
int rotationOf(const Json& properties) {
    if (const Json* tags = json::member(properties, "tags"); tags && tags->is_object()) {
        bool ok = false;
        int rotate = json::text(*tags, "rotate").toInt(&ok);
        if (ok) return std::abs(rotate);
    }
    if (const Json* sideData = json::member(properties, "side_data_list"); sideData && sideData->is_array()) {
        for (const Json& entry : *sideData) {
            const Json* rotation = json::member(entry, "rotation");
            if (entry.is_object() && rotation && rotation->is_number())
                return int(std::abs(std::lround(rotation->get<double>())));
        }
    }
    return 0;
}

QCoro::Task<std::optional<QSize>> videoDisplaySize(QString path) {
    try {
        MediaInformation information = co_await FFmpegRunner::instance().probe(path);
        const ProbedStream* video = information.firstStream(QStringLiteral("video"));
        if (!video || !video->width || !video->height) co_return std::nullopt;
        // A turn of 90 or 270 degrees swaps the sides, while 180 does not: 1920×1080 with a
        // rotation of −90 is shown as 1080×1920.
        if (rotationOf(video->properties) % 180 != 0) co_return QSize(*video->height, *video->width);
        co_return QSize(*video->width, *video->height);
    } catch (...) {
        debugLine(QStringLiteral("video size: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<int>> sampleRate(QString path) {
    try {
        MediaInformation information = co_await FFmpegRunner::instance().probe(path);
        const ProbedStream* audio = information.firstStream(QStringLiteral("audio"));
        if (!audio) co_return std::nullopt;
        bool ok = false;
        // The rate comes as text; if it is empty or not a number, the function falls through to
        // the empty result at the end.
        int rate = audio->sampleRate.toInt(&ok);
        if (ok) co_return rate;
    } catch (...) {
        debugLine(QStringLiteral("sample rate: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Gives the path back unchanged and starts no process; as a coroutine it still has to be awaited.
QCoro::Task<QString> whatsappReady(QString path) { co_return path; }

}  // namespace velto
