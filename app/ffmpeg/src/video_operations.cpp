/*
 * Builds FFmpeg argument lists that make a new video and awaits them on the shared runner. A
 * render with neither picture nor song becomes a plain stream-copy cut; any other writes its
 * picture, if it has one, to a work file and tries its sound plans in order until one succeeds.
 * Those renders and filtered videos then pass through whatsappReady. Cut, render and filter turn
 * an FFmpeg failure into a debug line and an exception, whereas the call mix answers none.
 */
#include "ffmpeg/src/video_operations.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>

namespace velto {

using std::chrono::milliseconds;

// Both times stand before -i, so they are positions in the source: 10 s to 15 s gives about 5 s.
// Streams are copied, not encoded again, so the picture can start cleanly only at a keyframe.
QCoro::Task<QString> trimVideo(QString path, milliseconds start, milliseconds end, bool mute) {
    const QString output = fresh(QStringLiteral("mp4"));
    QStringList arguments{"-y", "-ss", secondsText(start), "-to", secondsText(end), "-i", path, "-map", "0:v:0"};
    // Once a -map is given FFmpeg picks no streams itself, so leaving this one out is what mutes.
    // The "?" lets a video without sound through.
    if (!mute) arguments << "-map" << "0:a?";
    arguments << "-c" << "copy" << "-map_metadata" << "0" << "-movflags" << "+faststart" << output;
    FFmpegSession session = co_await FFmpegRunner::instance().run(arguments);
    if (session.succeeded()) co_return output;
    debugLine(QStringLiteral("trim video: ") + session.log);
    throw CameraMediaException(QStringLiteral("Could not trim the video."));
}

namespace {

enum class SoundPlan { mix, replace };

// The order of the inputs fixes their numbers in the graph: the video is 0, the picture 1, and the
// song 2 after a picture, otherwise 1.
QStringList renderArguments(const VideoRender& render, const QString& pictureFile, SoundPlan plan,
                            const QString& output) {
    const bool picture = !pictureFile.isEmpty();
    QStringList arguments{"-y", "-ss", secondsText(render.start), "-to", secondsText(render.end), "-i", render.path};
    if (picture) arguments << "-loop" << "1" << "-i" << pictureFile;
    if (render.song) arguments << "-i" << *render.song;

    QStringList graph;
    // The picture is scaled to the size of the video frame before it is laid at 0:0, so a 540x960
    // picture covers a 1080x1920 video whole.
    if (picture) graph << "[1:v][0:v]scale2ref[ov][base]" << "[base][ov]overlay=0:0,format=yuv420p[v]";
    if (render.song) {
        const QString volume =
            QStringLiteral("[%1:a]volume=%2").arg(picture ? 2 : 1).arg(QString::number(render.songVolume, 'f', 2));
        // This graph needs [0:a] and so fails on a source without sound; the replace plan does not
        // read it. The mix ends with the source's sound.
        if (plan == SoundPlan::mix) graph << volume + "[s]" << "[0:a][s]amix=inputs=2:duration=first:dropout_transition=0[a]";
        else graph << volume + "[a]";
    }
    if (!graph.isEmpty()) arguments << "-filter_complex" << graph.join(QLatin1Char(';'));

    arguments << "-map" << (picture ? "[v]" : "0:v:0");
    if (render.song) arguments << "-map" << "[a]";
    else if (!render.mute) arguments << "-map" << "0:a?";
    if (picture) arguments << "-c:v" << "mpeg4" << "-q:v" << "2";
    else arguments << "-c:v" << "copy";
    if (render.song) arguments << "-c:a" << "aac" << "-b:a" << "192k";
    else arguments << "-c:a" << "copy";
    // The looped picture has no end and a song may outlast the cut, so -t bounds the result: 2 s
    // to 7 s gives 5.000.
    arguments << "-t" << secondsText(render.end - render.start) << "-map_metadata" << "0" << "-movflags"
              << "+faststart" << output;
    return arguments;
}

// Deletes the picture work file however the render ends.
struct WorkFile {
    QString path;
    ~WorkFile() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

}  // namespace

QCoro::Task<QString> renderVideo(VideoRender render) {
    if (!render.picture && !render.song) co_return co_await trimVideo(render.path, render.start, render.end, render.mute);

    // Declared outside the block so that the file outlives every FFmpeg attempt below.
    WorkFile pictureFile;
    if (render.picture) {
        pictureFile.path = fresh(QStringLiteral("tga"));
        QFile file(pictureFile.path);
        // The write may only fill a buffer, so a full disk can show up first at the flush.
        if (!file.open(QIODevice::WriteOnly) || file.write(*render.picture) != render.picture->size() || !file.flush())
            throw CameraMediaException(QStringLiteral("Could not make the video."));
    }
    // Mix goes in front when the source's sound is wanted beside the song; if it fails, the song
    // alone is tried. With a picture and no song the plan changes no argument.
    std::vector<SoundPlan> plans{SoundPlan::replace};
    if (render.song && render.keepSound && !render.mute) plans.insert(plans.begin(), SoundPlan::mix);

    for (SoundPlan plan : plans) {
        const QString output = fresh(QStringLiteral("mp4"));
        const QStringList arguments = renderArguments(render, pictureFile.path, plan, output);
        FFmpegSession session = co_await FFmpegRunner::instance().run(arguments);
        if (session.succeeded()) co_return co_await whatsappReady(output);
        debugLine(QStringLiteral("render video: ") + session.log);
    }
    throw CameraMediaException(QStringLiteral("Could not make the video."));
}

QCoro::Task<QString> filterVideo(QString path, QString filter) {
    const std::vector<QStringList> encoderPlans{QStringList{"-c:v", "mpeg4", "-q:v", "2"}};
    QString kept;
    for (const QStringList& encoder : encoderPlans) {
        const QString output = fresh(QStringLiteral("mp4"));
        QStringList arguments{"-y", "-i", path, "-vf", filter + ",format=yuv420p", "-map", "0:v:0", "-map", "0:a?"};
        arguments << encoder << "-c:a" << "copy" << "-map_metadata" << "0" << "-movflags" << "+faststart" << output;
        FFmpegSession session = co_await FFmpegRunner::instance().run(arguments);
        if (session.succeeded()) co_return co_await whatsappReady(output);
        debugLine(QStringLiteral("filter video: ") + session.log);
        kept = lastError(session.log);
    }
    throw CameraMediaException(kept.isEmpty() ? QStringLiteral("Could not filter the video.")
                                              : QStringLiteral("Could not filter the video: ") + kept);
}

QCoro::Task<std::optional<QString>> mixCallVideo(QString video, QString otherSound) {
    const QString output = fresh(QStringLiteral("mp4"));
    // The longer side sets the length, and normalize=0 keeps FFmpeg from turning each side down
    // for being one of two.
    const QStringList arguments{"-y", "-i", video, "-i", otherSound, "-filter_complex",
                                "[0:a][1:a]amix=inputs=2:duration=longest:normalize=0[a]", "-map", "0:v",
                                "-map", "[a]", "-c:v", "copy", "-ac", "1", "-c:a", "aac", "-b:a", "64k", output};
    // FFmpeg succeeds on two empty sides with a file of headers alone, and the caller deletes
    // both sides once it has a mix: only a mix that lasts counts.
    if (co_await runFFmpeg(arguments)) {
        const auto length = co_await videoLength(output);
        if (length && length->count() > 0) co_return output;
    }
    QFile::remove(output);
    co_return std::nullopt;
}

}  // namespace velto
