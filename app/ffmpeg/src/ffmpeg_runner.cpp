/*
 * Starts ffmpeg and ffprobe as child processes and turns their signals into a session that a
 * coroutine can await. run and probe only build arguments; both go through runProgram, which finds
 * the program, collects its output and resumes once the process has finished or could not start.
 * running_ lists the processes under way so that cancelAll can reach them. Killing a process does
 * not remove it from the list: the waiting run does that itself when it resumes, and then deletes
 * the process.
 */
#include "ffmpeg/src/ffmpeg_runner.h"

#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velto {

FFmpegMissingException::FFmpegMissingException(const QString& program)
    : CameraMediaException(QStringLiteral("%1 was not found on PATH. Install FFmpeg (https://ffmpeg.org), put its "
                                          "bin folder on PATH and start the app again.")
                               .arg(program)) {}

void FFmpegCancel::cancel() {
    // The signal goes out once, and the flag is set before it, so a run that receives this object
    // later still sees the stop. Nothing resets the flag, so a new run needs a new object.
    if (cancelled_) return;
    cancelled_ = true;
    emit cancelled();
}

FFmpegRunner::FFmpegRunner(QObject* parent)
    : FFmpegRunner(QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"), parent) {}

FFmpegRunner::FFmpegRunner(QString ffmpegProgram, QString ffprobeProgram, QObject* parent)
    : QObject(parent), ffmpeg_(std::move(ffmpegProgram)), ffprobe_(std::move(ffprobeProgram)) {}

FFmpegRunner::~FFmpegRunner() { cancelAll(); }

FFmpegRunner& FFmpegRunner::instance() {
    static FFmpegRunner runner;
    return runner;
}

QString FFmpegRunner::located(const QString& program) const {
    // A name with a slash is taken as a path and must exist; a bare name is searched for on the
    // PATH. Nothing is remembered between runs.
    if (program.contains(QLatin1Char('/'))) return QFileInfo::exists(program) ? program : QString();
    return QStandardPaths::findExecutable(program);
}

QCoro::Task<FFmpegSession> FFmpegRunner::run(QStringList arguments, std::function<void(qint64)> onTime,
                                             FFmpegCancel* cancel) {
    // No reading from our standard input, no banner in the log; with a listener, progress
    // comes as key=value lines on standard output instead of the stats line in the log.
    QStringList full{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner")};
    if (onTime) full << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-nostats");
    full += arguments;
    co_return co_await runProgram(ffmpeg_, full, nullptr, std::move(onTime), cancel);
}

QCoro::Task<MediaInformation> FFmpegRunner::probe(QString path) {
    QByteArray output;
    // Only errors are logged, so the log can serve as the message of the exception below.
    const QStringList arguments{QStringLiteral("-v"),          QStringLiteral("error"),
                                QStringLiteral("-print_format"), QStringLiteral("json"),
                                QStringLiteral("-show_format"),  QStringLiteral("-show_streams"),
                                path};
    const std::function<void(qint64)> noProgress;
    FFmpegSession session = co_await runProgram(ffprobe_, arguments, &output, noProgress, nullptr);
    if (!session.succeeded())
        throw std::runtime_error(("ffprobe failed: " + session.log.trimmed()).toStdString());
    auto document = json::parse(output);
    // A run that ends with code 0 can still leave output that is not a JSON object; that counts as
    // a failure too.
    if (!document || !document->is_object()) throw std::runtime_error("ffprobe gave no media information");
    co_return MediaInformation::fromProbe(*document);
}

QCoro::Task<FFmpegSession> FFmpegRunner::runProgram(QString program, QStringList arguments, QByteArray* output,
                                                    std::function<void(qint64)> onTime, FFmpegCancel* cancel) {
    const QString executable = located(program);
    // Thrown before a process is made or listed, so there is nothing to undo.
    if (executable.isEmpty()) throw FFmpegMissingException(QFileInfo(program).fileName());

    auto* process = new QProcess(this);
    process->setProgram(executable);
    process->setArguments(arguments);
    // A child that reads its input meets the end at once; probe passes no -nostdin.
    process->setStandardInputFile(QProcess::nullDevice());
    running_.push_back(process);

    FFmpegSession session;
    QByteArray pendingProgress;
    auto readOutput = [&] {
        QByteArray chunk = process->readAllStandardOutput();
        if (output) output->append(chunk);
        if (!onTime) return;
        pendingProgress += chunk;
        qsizetype newline;
        // Output arrives in chunks that may split a line, so only complete lines are taken and the
        // rest waits for the next chunk.
        while ((newline = pendingProgress.indexOf('\n')) >= 0) {
            QByteArray line = pendingProgress.left(newline).trimmed();
            pendingProgress.remove(0, newline + 1);
            bool ok = false;
            if (line.startsWith("out_time_us=")) {
                // Skips the 12 characters of the key: "out_time_us=61500000" reports 61500. Values
                // that are not numbers, or are negative, are passed over.
                qint64 micros = line.mid(12).toLongLong(&ok);
                if (ok && micros >= 0) onTime(micros / 1000);
            }
        }
    };
    Completion<> finished;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, readOutput);
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [&] { session.log += QString::fromUtf8(process->readAllStandardError()); });
    QObject::connect(process, &QProcess::finished, process, [&](int code, QProcess::ExitStatus status) {
        // A killed or crashed process leaves returnCode empty, so succeeded() is false.
        if (status == QProcess::NormalExit) session.returnCode = code;
        finished.complete();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [&](QProcess::ProcessError error) {
        // A process that never started sends no finished(), so the wait has to end here. A crash
        // is reported through finished() as well and must not complete the wait twice.
        if (error == QProcess::FailedToStart) {
            session.log += process->errorString();
            finished.complete();
        }
    });
    QMetaObject::Connection cancelConnection;
    if (cancel) cancelConnection = QObject::connect(cancel, &FFmpegCancel::cancelled, process, [process] { process->kill(); });

    // If the stop came before this point, its signal has already gone out and would not reach the
    // connection above. The process is then not started and the session ends without a return
    // code.
    if (!cancel || !cancel->isCancelled()) process->start();
    else finished.complete();
    auto waiting = finished.wait();
    co_await waiting;

    // Picks up output still buffered when the process ended; probe would otherwise risk parsing a
    // cut-off document.
    readOutput();
    session.log += QString::fromUtf8(process->readAllStandardError());
    QObject::disconnect(cancelConnection);
    std::erase(running_, process);
    // The connected lambdas refer to locals of this coroutine, so they are cut off before the
    // process is destroyed.
    process->disconnect();
    delete process;  // already finished: nothing is left to reap
    co_return session;
}

void FFmpegRunner::cancelAll() {
    // kill() sends the signal; each run then ends through its finished() report, which also
    // reaps the child.
    const auto processes = running_;
    // Walks a copy, because a run that ends meanwhile erases its process from running_.
    for (QProcess* process : processes) process->kill();
}

}  // namespace velto
