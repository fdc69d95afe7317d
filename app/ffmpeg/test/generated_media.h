#pragma once
// Tiny media files made by FFmpeg's own generators, in a folder of the test's own.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {

class GeneratedMedia {
public:
    // Runs ffmpeg with `arguments` (inputs and options) into `name` and gives its path.
    QString make(const QString& name, const QStringList& arguments) {
        const QString path = folder_.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{path});
        ffmpeg.waitForFinished(60'000);
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
        return path;
    }
    QString video(const QString& name, double seconds, const QString& size = "160x120", bool sound = true) {
        QStringList arguments{"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1:rate=10:duration=%2").arg(size).arg(seconds)};
        if (sound) arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
        arguments << "-c:v" << "mpeg4" << "-q:v" << "5";
        if (sound) arguments << "-c:a" << "aac" << "-shortest";
        return make(name, arguments);
    }
    QString tone(const QString& name, double seconds, int frequency = 440, int rate = 44100) {
        return make(name, {"-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds)});
    }
    QString path(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
};

}  // namespace velto
