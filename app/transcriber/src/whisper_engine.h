#pragma once
// The Whisper engine: keeps the model files in its model folder ("ggml-<name>.bin"), turns a
// recording into the 16 kHz mono 16-bit WAV the runner reads (a copy named the recording's
// path with ".wav" appended, which the Whisper transcriber removes after the run), and asks the
// runner for plain text or timed words. The runner is created at first use and kept, so the
// model stays loaded between runs until releaseModel.
#include "media/src/timed_words.h"
#include "transcriber/src/whisper_runner.h"

#include <QString>
#include <optional>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class WhisperGgmlEngine {
public:
    using Progress = std::function<void(int percent)>;

    // Where the runner finds the model of a name.
    using ModelPaths = std::function<QString(const QString& modelName)>;

    WhisperGgmlEngine(QString modelFolder, WhisperRunnerFactory createRunner);
    WhisperGgmlEngine(ModelPaths modelPaths, WhisperRunnerFactory createRunner);

    QString modelPath(const QString& modelName) const;

    // Both fail with TranscriptionStateError "The transcriber could not read the recording."
    // when the runner answers nothing.
    QCoro::Task<QString> transcribe(QString path, QString language, QString modelName, Progress onProgress);
    // One cue per segment whose trimmed text is not empty, in the runner's order.
    QCoro::Task<std::vector<TimedWords>> transcribeTimed(QString path, QString language, QString modelName,
                                                         Progress onProgress);

    // Frees the loaded model; nothing to do before the first run.
    void releaseModel();

private:
    QCoro::Task<WhisperResult> run(QString path, QString language, QString modelName, bool timed, Progress onProgress);
    // The recording as 16 kHz mono WAV in a fresh scratch file, which the caller removes; none
    // when FFmpeg cannot convert it.
    QCoro::Task<std::optional<QString>> convertedCopy(QString path);

    ModelPaths modelPaths_;
    WhisperRunnerFactory createRunner_;
    std::unique_ptr<WhisperRunner> runner_;
};

}  // namespace velto
