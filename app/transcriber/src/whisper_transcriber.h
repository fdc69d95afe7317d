#pragma once
// Writes recordings down on this device with a Whisper model: installs the model from the app's
// assets, checks that `ffmpeg` can be found (recordings are turned into WAV with it), runs the
// model for plain or timed text and frees the loaded model on request. The minute and chunked
// transcribers use it for every piece; the transcriber settings card shows its state.
// Where no Whisper runtime is built in, the same road runs the on-device English model
// (english_model.h): nothing to install, English only.
#include "media/src/timed_words.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/whisper_engine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class WhisperTranscriber : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(int percent)>;
    // The bytes of an asset shipped with the app, or none when the app has no such asset.
    using AssetReader = std::function<QCoro::Task<std::optional<QByteArray>>(QString key)>;

    // The models shipped in the app's assets.
    static const std::map<TranscriptionModel, QString> bundled;

    // The English model's folder, asked on every check so that a package installed or removed
    // while the app runs is seen.
    struct OnEnglishModel {
        std::function<QString()> folder;
    };

    WhisperTranscriber(TranscriptionSettings& settings, QString modelFolder, WhisperRunnerFactory createRunner,
                       AssetReader readAsset, QObject* parent = nullptr);
    // The runner is given the English model's folder as its model path; by default it is
    // PocketsphinxRunner.
    WhisperTranscriber(TranscriptionSettings& settings, OnEnglishModel englishModel,
                       WhisperRunnerFactory createRunner = {}, QObject* parent = nullptr);
    // The Whisper road when this build has a Whisper runtime and its model file is in the
    // support folder; otherwise the English model with PocketsphinxRunner.
    static WhisperTranscriber& instance();
    // instance()'s choice.
    static bool choosesWhisper(bool whisperRuntimeBuiltIn, const QString& supportFolder);

    bool usesEnglishModel() const { return bool(englishModel_.folder); }

    // Answers whether `ffmpeg` is on the PATH; tests replace it.
    std::function<bool()> ffmpegLookup = &WhisperTranscriber::ffmpegOnPath;

    // With the English model and a chosen language it cannot read (neither "en" nor "auto").
    static const QString englishOnly;

    // Why transcription cannot run now, as a sentence for the member; none when it can. The
    // English model's missing folder comes first, then the language it cannot read, then
    // `ffmpeg`.
    QCoro::Task<std::optional<QString>> problem();

    // With the English model: whether its folder holds it, whatever the model named.
    bool isInstalled(TranscriptionModel model);
    bool isInstalling(TranscriptionModel model) const;
    // One install per model at a time: callers while one runs share it. The asset is copied in
    // one write, so there is no progress to report; `onProgress` is accepted for callers that
    // show one and is never called.
    QCoro::Task<> installModel(TranscriptionModel model, Progress onProgress = {});
    // Installs the default model unless it is there or on its way; never fails.
    QCoro::Task<> ensureDefaultModel();

    // Both fail with TranscriptionStateError carrying problem()'s text when transcription
    // cannot run, and with "The transcriber could not read the recording." when the runner
    // answers nothing. The WAV copy made for the runner is removed either way.
    QCoro::Task<QString> transcribe(QString path, Progress onProgress = {});
    QCoro::Task<std::vector<TimedWords>> transcribeTimed(QString path, Progress onProgress = {});

    void releaseModel();

    // Drops bracketed marks ("[MUSIC]") and runs of blanks; "" when no letter is left.
    static QString tidy(const QString& text);
    static bool ffmpegOnPath();

    std::unique_ptr<WhisperGgmlEngine> createEngine() const;

private:
    WhisperGgmlEngine& engine();
    QCoro::Task<> throwWhenNotReady();
    // Runs `run` on the engine once transcription can run.
    template <typename T>
    QCoro::Task<T> read(std::function<QCoro::Task<T>(WhisperGgmlEngine&)> run);
    QCoro::Task<> copyModel(TranscriptionModel model);

    TranscriptionSettings& settings_;
    QString modelFolder_;
    WhisperRunnerFactory createRunner_;
    AssetReader readAsset_;
    OnEnglishModel englishModel_;
    std::unique_ptr<WhisperGgmlEngine> engine_;
    std::map<TranscriptionModel, SharedRun<void>> installs_;
};

}  // namespace velto
