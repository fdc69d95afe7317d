#pragma once
// The on-device Whisper model runner: loads a ggml model file, reads a 16 kHz mono 16-bit WAV
// and answers the text, and on request the timed segments. It keeps the model loaded between
// runs until released. The Whisper engine (whisper_engine.h) is its only caller.
//
// No Whisper runtime ships for this platform's build: the production runner is the on-device
// English model's (pocketsphinx_runner.h), and UnavailableWhisperRunner stands for Whisper on
// the Whisper road; tests play the runner with a scripted one.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct WhisperSegment {
    std::chrono::microseconds start{0};
    std::chrono::microseconds end{0};
    QString text;
};

struct WhisperRequest {
    QString modelPath;
    QString wavPath;
    QString language;  // "auto" lets the model tell
    bool timed = false;
    std::function<void(int percent)> onProgress;  // may be empty
};

struct WhisperResult {
    QString text;
    std::vector<WhisperSegment> segments;  // filled only for a timed request
};

class WhisperRunner {
public:
    virtual ~WhisperRunner() = default;
    // None when the runner could not read the recording.
    virtual QCoro::Task<std::optional<WhisperResult>> run(WhisperRequest request) = 0;
    virtual void releaseModel() = 0;
};

using WhisperRunnerFactory = std::function<std::unique_ptr<WhisperRunner>()>;

// Answers none to every run and holds no model.
class UnavailableWhisperRunner : public WhisperRunner {
public:
    QCoro::Task<std::optional<WhisperResult>> run(WhisperRequest request) override;
    void releaseModel() override {}
};

}  // namespace velto
