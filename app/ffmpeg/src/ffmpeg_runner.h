#pragma once
// Runs the `ffmpeg` and `ffprobe` programs as child processes (argument lists, never a shell,
// so any file name is one argument) and reports back on the UI loop. Every media operation
// goes through it. A run can be stopped alone or together with all others; a stopped run ends
// without a return code, and no child outlives its run or the runner.
#include "ffmpeg/src/media_information.h"
#include "media/src/camera_media_exception.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QProcess;

namespace velto {

// The programs themselves are not there: the one failure of the runner that is not a run's.
class FFmpegMissingException : public CameraMediaException {
public:
    explicit FFmpegMissingException(const QString& program);
};

struct FFmpegSession {
    std::optional<int> returnCode;  // none when the run was stopped or crashed
    QString log;                    // everything the program wrote to its error output
    bool succeeded() const { return returnCode == 0; }
};

// Handed to a run so that it can be stopped on its own.
class FFmpegCancel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return cancelled_; }

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

class FFmpegRunner : public QObject {
    Q_OBJECT
public:
    // Finds the programs on the PATH; tests may name others.
    explicit FFmpegRunner(QObject* parent = nullptr);
    FFmpegRunner(QString ffmpegProgram, QString ffprobeProgram, QObject* parent = nullptr);
    ~FFmpegRunner() override;
    static FFmpegRunner& instance();

    // Runs ffmpeg with `arguments`. With `onTime`, FFmpeg's own progress reports call it with
    // the processed media time in whole milliseconds. Throws FFmpegMissingException when the
    // program is not there; a failed run is a session without return code 0, never a throw.
    QCoro::Task<FFmpegSession> run(QStringList arguments, std::function<void(qint64)> onTime = {},
                                   FFmpegCancel* cancel = nullptr);
    // The format and streams of a file as ffprobe reads them; throws when it cannot.
    QCoro::Task<MediaInformation> probe(QString path);

    // Stops every run under way; each ends at once as a failure.
    void cancelAll();
    int runningCount() const { return int(running_.size()); }

private:
    QCoro::Task<FFmpegSession> runProgram(QString program, QStringList arguments, QByteArray* output,
                                          std::function<void(qint64)> onTime, FFmpegCancel* cancel);
    QString located(const QString& program) const;

    QString ffmpeg_;
    QString ffprobe_;
    std::vector<QProcess*> running_;
};

}  // namespace velto
