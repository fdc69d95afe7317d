#pragma once
// Picked files for the posts' upload tests: pictures drawn with QImage and short videos made
// with the ffmpeg program, written into a test's folder.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>

namespace velto {

class UploadFiles {
public:
    explicit UploadFiles(QString folder) : folder_(std::move(folder)) {}

    // A few hundred bytes: shrinking cannot make it smaller.
    QString smallPng(const QString& name) const {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(QColor(20, 120, 200));
        return saved(picture, name, "PNG", -1);
    }
    // 2400 by 1600 at a high quality: the shrinker re-encodes it smaller.
    QString largeJpeg(const QString& name) const {
        QImage picture(2400, 1600, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) line[x] = qRgb((x * 7) ^ y, (y * 3) ^ x, (x + y) & 0xff);
        }
        return saved(picture, name, "JPEG", 97);
    }
    // One second of the test pattern; "" when ffmpeg could not make it.
    QString video(const QString& name) const {
        const QString path = QDir(folder_).filePath(name);
        const QString format = name.section('.', -1).toLower() == "mov" ? "mov" : "mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=5",
                                "-pix_fmt", "yuv420p", "-f", format, path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        return path;
    }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString saved(const QImage& picture, const QString& name, const char* format, int quality) const {
        const QString path = QDir(folder_).filePath(name);
        picture.save(path, format, quality);
        return path;
    }

    QString folder_;
};

}  // namespace velto
