/*
 * Takes a recording through a scratch WAV copy to the runner and shapes the runner's answer. Both
 * public calls go through run, which creates the runner once, converts the recording, waits for
 * the result and deletes the copy before it answers or throws. The runner is shared by all runs of
 * this engine and lives as long as the engine does.
 */
#include "transcriber/src/whisper_engine.h"

#include "toolkit_core/src/debug_line.h"
#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "transcriber/src/transcription_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {

namespace {

const QString unreadable = QStringLiteral("The transcriber could not read the recording.");

// An English-only model understands nothing else, whatever the member chose.
QString languageFor(const QString& modelName, const QString& language) {
    // With a name ending in ".en" a chosen "de" becomes "en"; with other names "de" is passed on
    // as it is.
    return modelName.endsWith(QStringLiteral(".en")) ? QStringLiteral("en") : language;
}

}  // namespace

WhisperGgmlEngine::WhisperGgmlEngine(QString modelFolder, WhisperRunnerFactory createRunner)
    : WhisperGgmlEngine(
          [folder = std::move(modelFolder)](const QString& modelName) {
              return QDir(folder).filePath(QStringLiteral("ggml-%1.bin").arg(modelName));
          },
          std::move(createRunner)) {}

WhisperGgmlEngine::WhisperGgmlEngine(ModelPaths modelPaths, WhisperRunnerFactory createRunner)
    : modelPaths_(std::move(modelPaths)), createRunner_(std::move(createRunner)) {}

QString WhisperGgmlEngine::modelPath(const QString& modelName) const { return modelPaths_(modelName); }

QCoro::Task<std::optional<QString>> WhisperGgmlEngine::convertedCopy(QString path) {
    // A name of our own in the private folder: never the recording's neighbour, which may be
    // a file of the member's.
    const QString wavPath = fresh(QStringLiteral("wav"));
    // -y keeps FFmpeg from asking before it writes over a file, and -vn leaves out any picture
    // track. The rest asks for one channel, 16000 samples a second and 16-bit samples.
    const QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), path, QStringLiteral("-vn"),
                                QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                QStringLiteral("16000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wavPath};
    try {
        const FFmpegSession conversion = co_await FFmpegRunner::instance().run(arguments);
        // A successful exit with an empty file still counts as no copy.
        if (conversion.succeeded() && QFileInfo(wavPath).size() > 0) co_return wavPath;
    } catch (const FFmpegMissingException& error) {
        debugLine(QStringLiteral("whisper wav: ") + QString::fromUtf8(error.what()));
    }
    // Reached only without a usable copy; clears away whatever a failed conversion left behind.
    QFile::remove(wavPath);
    co_return std::nullopt;
}

QCoro::Task<WhisperResult> WhisperGgmlEngine::run(QString path, QString language, QString modelName, bool timed,
                                                  Progress onProgress) {
    if (!runner_) runner_ = createRunner_();
    WhisperRequest request;
    request.modelPath = modelPath(modelName);
    const std::optional<QString> converted = co_await convertedCopy(path);
    // Without a copy the runner tries the recording as it is.
    request.wavPath = converted.value_or(path);
    request.language = languageFor(modelName, language);
    request.timed = timed;
    request.onProgress = std::move(onProgress);
    std::optional<WhisperResult> result;
    std::exception_ptr failure;
    try {
        auto running = runner_->run(std::move(request));
        result = co_await running;
    } catch (...) {
        // Held back so that the scratch copy below is removed after a failed run as well, and
        // thrown again after that.
        failure = std::current_exception();
    }
    // Only the copy is ever removed. When there was none, the runner was given the member's own
    // recording, which must stay.
    if (converted && !QFile::remove(*converted)) debugLine(QStringLiteral("whisper wav: cannot remove ") + *converted);
    if (failure) std::rethrow_exception(failure);
    // The runner's "none" is an error for callers, unlike a result with empty text, which is
    // returned as it is.
    if (!result) throw TranscriptionStateError(unreadable);
    co_return std::move(*result);
}

QCoro::Task<QString> WhisperGgmlEngine::transcribe(QString path, QString language, QString modelName,
                                                   Progress onProgress) {
    auto running = run(path, language, modelName, false, std::move(onProgress));
    const WhisperResult result = co_await running;
    co_return result.text;
}

QCoro::Task<std::vector<TimedWords>> WhisperGgmlEngine::transcribeTimed(QString path, QString language,
                                                                        QString modelName, Progress onProgress) {
    auto running = run(path, language, modelName, true, std::move(onProgress));
    const WhisperResult result = co_await running;
    std::vector<TimedWords> cues;
    // A segment of " Hello " gives the cue "Hello" with the segment's own times; one of blanks
    // alone gives none.
    for (const WhisperSegment& segment : result.segments) {
        const QString text = segment.text.trimmed();
        if (!text.isEmpty()) cues.emplace_back(segment.start, segment.end, text);
    }
    co_return cues;
}

void WhisperGgmlEngine::releaseModel() {
    // Only the model is freed; the runner is kept for the next run.
    if (runner_) runner_->releaseModel();
}

}  // namespace velto
