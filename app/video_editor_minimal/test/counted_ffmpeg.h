#pragma once
// Counts the ffmpeg runs of the media layer while it lives: a wrapper named ffmpeg that notes
// each run and hands on to the real program goes first on the PATH, which the runner searches
// at every run.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace velto {

class CountedFFmpeg {
public:
    CountedFFmpeg() : path_(qgetenv("PATH")) {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QFile wrapper(folder_.filePath(QStringLiteral("ffmpeg")));
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec '%2' \"$@\"\n")
                          .arg(folder_.filePath(QStringLiteral("runs")), real)
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder_.path().toUtf8() + ':' + path_);
    }
    ~CountedFFmpeg() { qputenv("PATH", path_); }
    CountedFFmpeg(const CountedFFmpeg&) = delete;
    CountedFFmpeg& operator=(const CountedFFmpeg&) = delete;

    int runs() const {
        QFile runs(folder_.filePath(QStringLiteral("runs")));
        if (!runs.open(QIODevice::ReadOnly)) return 0;
        return int(runs.readAll().count('\n'));
    }

private:
    QTemporaryDir folder_;
    QByteArray path_;
};

}  // namespace velto
