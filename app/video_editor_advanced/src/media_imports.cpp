/*
 * Prepares outside files for the editor through FFmpeg: one function reduces a probe to a duration
 * and two stream flags, the other renders photos into a single silent video. They treat failure
 * differently: probing logs it and answers none, while the slideshow discards its output and
 * throws.
 */
#include "video_editor_advanced/src/media_imports.h"

#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "video_editor_advanced/src/edit_files.h"
#include "video_editor_advanced/src/edit_numbers.h"

namespace velto {

namespace {

// Songs carry their cover as a one-picture "video" stream in one of these.
bool isCoverPicture(const QString& codec) { return codec == QLatin1String("mjpeg") || codec == QLatin1String("png"); }

QCoro::Task<MediaInformation> informationOf(const QString& path) {
    auto probing = FFmpegRunner::instance().probe(path);
    MediaInformation information = co_await probing;
    co_return information;
}

}  // namespace

QCoro::Task<std::optional<MediaProbe>> probeMedia(QString path) {
    MediaInformation information;
    try {
        auto probing = informationOf(path);
        information = co_await probing;
    } catch (...) {
        debugLine(QStringLiteral("probe media: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
    bool parsed = false;
    const double duration = json::text(information.format, "duration").toDouble(&parsed);
    // Written as a negated comparison so that NaN, which compares false with everything, is turned
    // away along with zero and negative durations.
    if (!parsed || !(duration > 0)) co_return std::nullopt;
    MediaProbe probe;
    probe.duration = duration;
    for (const ProbedStream& stream : information.streams) {
        // A song with an mjpeg cover therefore ends with hasVideo false and hasAudio true.
        if (stream.type == QLatin1String("video") && !isCoverPicture(json::text(stream.properties, "codec_name")))
            probe.hasVideo = true;
        if (stream.type == QLatin1String("audio")) probe.hasAudio = true;
    }
    co_return probe;
}

QCoro::Task<QString> makeSlideshow(std::vector<std::pair<QString, double>> photos) {
    const QString failure = QStringLiteral("Could not create the slideshow.");
    if (photos.empty()) throw CameraMediaException(failure);
    const QString output = edit_files::fresh(QStringLiteral("mp4"));
    QStringList inputs;
    QStringList entries;
    QString labels;
    for (int i = 0; i < int(photos.size()); ++i) {
        const auto& [path, seconds] = photos[size_t(i)];
        // The looped photo would never end by itself; "-t" stands before its "-i", so it limits
        // that input alone.
        inputs << "-loop" << "1" << "-framerate" << "24" << "-t" << edit_numbers::threeDecimals(seconds) << "-i" << path;
        // Every photo must leave with the same size, pixel shape and format, as concat joins only
        // matching streams. A 3000×4000 photo is scaled to 540×720, then padded by 370 on the left
        // and right.
        entries << QStringLiteral("[%1:v]scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,"
                                  "setsar=1,format=yuv420p[v%1]")
                       .arg(i);
        labels += QStringLiteral("[v%1]").arg(i);
    }
    // The labels come in photo order, which sets the playing order: two photos give
    // "[v0][v1]concat=n=2:v=1:a=0[vout]".
    entries << labels + QStringLiteral("concat=n=%1:v=1:a=0[vout]").arg(photos.size());
    QStringList arguments{"-y"};
    arguments << inputs << "-filter_complex" << entries.join(QLatin1Char(';')) << "-map" << "[vout]" << "-c:v" << "mpeg4"
              << "-q:v" << "2" << output;
    FFmpegSession session;
    try {
        auto running = FFmpegRunner::instance().run(arguments);
        session = co_await running;
    } catch (...) {
        // A run that throws may have begun writing, so its output is discarded before the
        // exception goes on.
        edit_files::discard(output);
        throw;
    }
    if (!session.succeeded()) {
        debugLine(QStringLiteral("media edit: ") + session.log);
        edit_files::discard(output);
        throw CameraMediaException(failure);
    }
    co_return output;
}

}  // namespace velto
