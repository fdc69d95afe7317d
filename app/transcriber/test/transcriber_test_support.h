#pragma once
// Shared by the transcriber packages' tests: a Whisper runner that plays from a script, a
// Whisper transcriber on a temporary model folder with the model in place, and sounds made by
// the real `ffmpeg`.
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/hooks.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/whisper_runner.h"
#include "transcriber/src/whisper_transcriber.h"
#include "toolkit_core/src/tasks.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto::testing {

// What a WAV file's header says about it.
struct WavFacts {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    qint64 dataBytes = 0;
    double seconds() const { return double(dataBytes) / (rate * channels * bits / 8.0); }
};

// Walks the RIFF chunks; none for anything that is not a PCM WAV.
inline std::optional<WavFacts> readWavFacts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
    auto le = [&](qsizetype at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
        return value;
    };
    WavFacts facts;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = le(at + 4, 4);
        if (id == "fmt " && at + 24 <= bytes.size()) {
            facts.channels = int(le(at + 10, 2));
            facts.rate = int(le(at + 12, 4));
            facts.bits = int(le(at + 22, 2));
            format = le(at + 8, 2) == 1;
        } else if (id == "data") {
            facts.dataBytes = std::min<qint64>(size, bytes.size() - at - 8);
            return format && facts.rate > 0 && facts.channels > 0 && facts.bits > 0 ? std::optional(facts)
                                                                                   : std::nullopt;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Like a real runner, it reads only 16 kHz mono 16-bit WAV and answers none for anything else.
class ScriptedWhisperRunner : public WhisperRunner {
public:
    struct Script {
        std::vector<WhisperRequest> requests;
        std::vector<WavFacts> wavs;
        int releases = 0;
        // The answer to a readable request; unset: the text "hello" and no segments.
        std::function<std::optional<WhisperResult>(const WhisperRequest&, const WavFacts&)> answer;
    };

    explicit ScriptedWhisperRunner(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    QCoro::Task<std::optional<WhisperResult>> run(WhisperRequest request) override {
        const std::optional<WavFacts> wav = readWavFacts(request.wavPath);
        if (!wav || wav->rate != 16000 || wav->channels != 1 || wav->bits != 16) co_return std::nullopt;
        script_->requests.push_back(request);
        script_->wavs.push_back(*wav);
        if (!script_->answer) co_return WhisperResult{QStringLiteral("hello"), {}};
        co_return script_->answer(request, *wav);
    }
    void releaseModel() override { ++script_->releases; }

private:
    std::shared_ptr<Script> script_;
};

// The message of the state error that `task` fails with; none when it fails otherwise or not at all.
template <typename T>
std::optional<QString> stateErrorOf(QCoro::Task<T> task) {
    try {
        waitForTask(std::move(task));
    } catch (const TranscriptionStateError& error) {
        return error.message();
    } catch (...) {
    }
    return std::nullopt;
}

// Runs ffmpeg to the end; false when it failed.
inline bool runFfmpeg(const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                        QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A tone of `seconds`, as a WAV at `rate` with `channels`.
inline bool makeTone(const QString& path, double seconds, int rate = 44100, int channels = 2) {
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                      QStringLiteral("-ac"), QString::number(channels), path});
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// The Whisper transcriber on a temporary model folder with the base model in place, its runner
// playing `script`, and an asset bundle that holds a tiny stand-in for the model.
struct WhisperSetup {
    static inline const QByteArray fakeModel = QByteArrayLiteral("ggml tiny stand-in model");

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    std::shared_ptr<ScriptedWhisperRunner::Script> script = std::make_shared<ScriptedWhisperRunner::Script>();
    // The asset bundle: what it holds, how often it was read, and a gate that holds the read
    // back until the test completes it.
    std::optional<QByteArray> asset = fakeModel;
    QStringList assetReads;
    std::shared_ptr<Completion<>> assetGate;
    WhisperTranscriber whisper{settings, dir.filePath(QStringLiteral("models")),
                               [s = script] { return std::make_unique<ScriptedWhisperRunner>(s); },
                               [this](QString key) -> QCoro::Task<std::optional<QByteArray>> {
                                   assetReads.append(key);
                                   if (auto gate = assetGate) co_await gate->wait();
                                   co_return asset;
                               }};

    explicit WhisperSetup(bool withModel = true) {
        if (!withModel) return;
        QDir().mkpath(dir.filePath(QStringLiteral("models")));
        writeFile(modelPath(), fakeModel);
    }
    QString modelPath() const { return dir.filePath(QStringLiteral("models/ggml-base.bin")); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace velto::testing

namespace velto::testing {

// The real `ffmpeg`, with every argument list written down.
struct ProgramLog {
    std::vector<QStringList> runs;
    MinuteTranscriber::FFmpegRun runner() {
        return [this](QStringList arguments) {
            runs.push_back(arguments);
            return MinuteTranscriber::runFFmpeg(std::move(arguments));
        };
    }
};

// The piece files the minute transcriber left in the temporary folder.
inline QStringList leftPieceFiles() {
    return QDir(AppFolders::temporary()).entryList({QStringLiteral("piece_*")}, QDir::Files);
}

// Empties the minute transcriber's first-transcriber slot when the test ends.
struct FirstTranscriberReset {
    ScopedRestore<MinuteTranscriber::Hooks> minuteTranscriberHooks{MinuteTranscriber::hooks};
};

}  // namespace velto::testing
