#pragma once
// What the media editor's tests read back from the files they make: lengths and streams by
// ffprobe, decoded pictures and the loudest sound by ffmpeg.
#include "app/ffmpeg/test/generated_media.h"

#include "ffmpeg/src/ffmpeg_runner.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <vector>

namespace velto {

inline QByteArray ffmpegOutput(const QStringList& arguments, QByteArray* log = nullptr) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-hide_banner"} + arguments);
    ffmpeg.waitForFinished(120'000);
    if (log) *log = ffmpeg.readAllStandardError();
    return ffmpeg.readAllStandardOutput();
}

inline double durationOf(const QString& path) {
    const MediaInformation information = waitForTask(FFmpegRunner::instance().probe(path));
    return QString::fromStdString(information.format.value("duration", std::string("0"))).toDouble();
}

inline bool hasStream(const QString& path, const QString& type) {
    return waitForTask(FFmpegRunner::instance().probe(path)).firstStream(type) != nullptr;
}

// The frame shown at `seconds`, in RGB.
inline QImage frameAt(GeneratedMedia& media, const QString& video, double seconds, const QString& name) {
    return QImage(media.make(name, {"-ss", QString::number(seconds, 'f', 3), "-i", video, "-frames:v", "1"}))
        .convertToFormat(QImage::Format_RGB888);
}

// Every frame of the video shrunk to `size`, in order.
inline std::vector<QImage> everyFrame(const QString& video, QSize size) {
    const QByteArray raw = ffmpegOutput({"-i", video, "-vf", QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height()),
                                         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        QImage frame(reinterpret_cast<const uchar*>(raw.constData() + at), size.width(), size.height(), size.width() * 3,
                     QImage::Format_RGB888);
        frames.push_back(frame.copy());
    }
    return frames;
}

// The loudest sample in decibels as volumedetect reports it; -1000 without sound.
inline double loudestSound(const QString& path) {
    QByteArray log;
    ffmpegOutput({"-i", path, "-map", "0:a", "-af", "volumedetect", "-f", "null", "-"}, &log);
    static const QRegularExpression peak(QStringLiteral("max_volume: (-?[0-9.inf]+) dB"));
    const auto match = peak.match(QString::fromUtf8(log));
    if (!match.hasMatch()) return -1000;
    return match.captured(1) == "-inf" ? -1000 : match.captured(1).toDouble();
}

// The files the editor made in the temporary folder (downloads, slideshows, unnamed exports).
inline int madeEditFiles() { return int(QDir(AppFolders::temporary()).entryList({"edit_*"}, QDir::Files).size()); }

// A one-colour picture file.
inline QString picture(GeneratedMedia& media, const QString& name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = media.path(name);
    image.save(path);
    return path;
}

}  // namespace velto
