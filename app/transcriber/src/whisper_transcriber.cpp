/*
 * Decides between two roads, a Whisper model file or the on-device English model, and runs
 * recordings through one engine on either. The road is fixed by the constructor: a set
 * englishModel_.folder means English, and the methods branch on that. Each transcription first
 * waits for problem(), which loads the settings, and only then reaches the engine, created at
 * first need and kept. Installs matter on the Whisper road only and are shared per model through
 * installs_.
 */
#include "transcriber/src/whisper_transcriber.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/part_file.h"
#include "transcriber/src/pocketsphinx_runner.h"
#include "transcriber/src/transcription_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

namespace velto {

namespace {

const QString noModel = QStringLiteral("Download the base model first.");
const QString noEnglishModel = QStringLiteral(
    "The on-device English model is missing. Install the pocketsphinx-en-us package and start the app again.");
// No Whisper runtime is built into this build; recordings go to the English model.
constexpr bool whisperRuntimeBuiltIn = false;
const QString noFfmpeg = QStringLiteral(
    "ffmpeg was not found on PATH. Install FFmpeg (https://ffmpeg.org), put its bin folder on PATH and start the "
    "app again: it turns the recordings into the WAV the transcriber reads.");

bool englishReads(const QString& language) {
    // "auto" passes as well, since it names no other language that the English model would have to
    // read.
    return language == QStringLiteral("en") || language == QStringLiteral("auto");
}

QString notInApp(TranscriptionModel model) {
    return QStringLiteral("The %1 model is not in this app.").arg(modelName(model));
}

// The app's assets are its Qt resources.
QCoro::Task<std::optional<QByteArray>> readAppAsset(QString key) {
    // The ":/" prefix makes the key a resource path; a resource that cannot be opened is answered
    // as none.
    QFile asset(QStringLiteral(":/") + key);
    if (!asset.open(QIODevice::ReadOnly)) co_return std::nullopt;
    co_return asset.readAll();
}

}  // namespace

const std::map<TranscriptionModel, QString> WhisperTranscriber::bundled = {
    {TranscriptionModel::base, QStringLiteral("packages/velto_transcriber/assets/whisper/ggml-base-q5_1.bin")},
};

// Leaves englishModel_.folder empty, which is what makes usesEnglishModel() false.
WhisperTranscriber::WhisperTranscriber(TranscriptionSettings& settings, QString modelFolder,
                                       WhisperRunnerFactory createRunner, AssetReader readAsset, QObject* parent)
    : QObject(parent),
      settings_(settings),
      modelFolder_(std::move(modelFolder)),
      createRunner_(std::move(createRunner)),
      readAsset_(std::move(readAsset)) {}

// modelFolder_ and readAsset_ stay empty here, because the English road neither builds a model
// file name nor copies an asset. An empty createRunner is replaced, so the engine always has a
// factory to call.
WhisperTranscriber::WhisperTranscriber(TranscriptionSettings& settings, OnEnglishModel englishModel,
                                       WhisperRunnerFactory createRunner, QObject* parent)
    : QObject(parent),
      settings_(settings),
      createRunner_(createRunner ? std::move(createRunner)
                                 : WhisperRunnerFactory([] { return std::make_unique<PocketsphinxRunner>(); })),
      englishModel_(std::move(englishModel)) {}

// Without a runtime the disk is not looked at. The engine made here only supplies the file name,
// so its empty runner factory is never called.
bool WhisperTranscriber::choosesWhisper(bool runtimeBuiltIn, const QString& supportFolder) {
    return runtimeBuiltIn && QFileInfo(WhisperGgmlEngine(supportFolder, {}).modelPath(modelName(TranscriptionModel::base))).isFile();
}

WhisperTranscriber& WhisperTranscriber::instance() {
    // The choice is made once, at the first call, and holds for the rest of the process: a model
    // file that appears later does not switch roads. Only the chosen transcriber is ever built.
    static WhisperTranscriber& transcriber = []() -> WhisperTranscriber& {
        if (choosesWhisper(whisperRuntimeBuiltIn, AppFolders::support())) {
            static WhisperTranscriber whisper(
                TranscriptionSettings::instance(), AppFolders::support(),
                [] { return std::make_unique<UnavailableWhisperRunner>(); }, &readAppAsset);
            return whisper;
        }
        static WhisperTranscriber english(TranscriptionSettings::instance(), OnEnglishModel{&EnglishModel::folder});
        return english;
    }();
    return transcriber;
}

// On the English road every model name leads to the same folder, and the folder is asked for again
// at each run. Otherwise the engine builds "ggml-<name>.bin" inside modelFolder_.
std::unique_ptr<WhisperGgmlEngine> WhisperTranscriber::createEngine() const {
    if (usesEnglishModel())
        return std::make_unique<WhisperGgmlEngine>([folder = englishModel_.folder](const QString&) { return folder(); },
                                                   createRunner_);
    return std::make_unique<WhisperGgmlEngine>(modelFolder_, createRunner_);
}

WhisperGgmlEngine& WhisperTranscriber::engine() {
    if (!engine_) engine_ = createEngine();
    return *engine_;
}

const QString WhisperTranscriber::englishOnly = QStringLiteral(
    "The on-device English model writes down English only. Choose English, or let the transcriber tell.");

QCoro::Task<std::optional<QString>> WhisperTranscriber::problem() {
    // The language is read further down, so the settings must be loaded first.
    co_await settings_.load();
    // Only the first problem found is told. With the English model missing and "de" chosen, the
    // member reads about the missing model; once it is there, about the language.
    if (!isInstalled(TranscriptionModel::base)) co_return usesEnglishModel() ? noEnglishModel : noModel;
    // English words made of another language would be nonsense, and would be shared as the
    // recording's words.
    if (usesEnglishModel() && !englishReads(settings_.language())) co_return englishOnly;
    if (!ffmpegLookup()) co_return noFfmpeg;
    co_return std::nullopt;
}

bool WhisperTranscriber::ffmpegOnPath() { return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(); }

bool WhisperTranscriber::isInstalled(TranscriptionModel model) {
    if (usesEnglishModel()) return EnglishModel::isPresent(englishModel_.folder());
    // Only the file's presence is checked, not what is in it.
    return QFileInfo(engine().modelPath(modelName(model))).isFile();
}

bool WhisperTranscriber::isInstalling(TranscriptionModel model) const {
    const auto install = installs_.find(model);
    // An entry stays in the map after its install has ended, so finding one is not enough.
    return install != installs_.end() && install->second.isRunning();
}

QCoro::Task<> WhisperTranscriber::installModel(TranscriptionModel model, Progress) {
    // The first call for a model creates its entry. A std::map does not move its entries when
    // others are added, so a running install keeps its place.
    return installs_[model].run([this, model] { return copyModel(model); });
}

QCoro::Task<> WhisperTranscriber::copyModel(TranscriptionModel model) {
    // The English model comes with its package: there is nothing to copy.
    if (usesEnglishModel()) {
        // The English model cannot be installed from here, so a missing one is an error instead of
        // a silent success.
        if (!isInstalled(model)) throw TranscriptionStateError(noEnglishModel);
        co_return;
    }
    const QString path = engine().modelPath(modelName(model));
    const auto asset = bundled.find(model);
    if (asset == bundled.end()) throw TranscriptionStateError(notInApp(model));
    // An existing file is left as it is, which makes a repeated install harmless.
    if (QFileInfo(path).isFile()) co_return;
    // mkpath also succeeds when the folder is already there, so a failure means that it could not
    // be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(QStringLiteral("cannot create the folder of %1").arg(path).toStdString());
    auto reading = readAsset_(asset->second);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes) throw TranscriptionStateError(notInApp(model));
    writeThroughPart(path, *bytes);
}

QCoro::Task<> WhisperTranscriber::ensureDefaultModel() {
    try {
        co_await settings_.load();
        constexpr TranscriptionModel model = TranscriptionModel::base;
        if (usesEnglishModel()) co_return;
        // The auto-download setting counts only for a model that is not shipped with the app. The
        // base model is in bundled, so it is installed even with the setting off.
        if (!settings_.autoDownload() && !bundled.contains(model)) co_return;
        if (isInstalling(model) || isInstalled(model)) co_return;
        debugLine(QStringLiteral("whisper: downloading the base model"));
        co_await installModel(model);
    } catch (const std::exception& error) {
        // The start-up must not fail over this: the error is only logged, and problem() still
        // names the missing model later.
        debugLine(QStringLiteral("whisper auto-download: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> WhisperTranscriber::throwWhenNotReady() {
    const std::optional<QString> reason = co_await problem();
    if (reason) throw TranscriptionStateError(*reason);
}

template <typename T>
QCoro::Task<T> WhisperTranscriber::read(std::function<QCoro::Task<T>(WhisperGgmlEngine&)> run) {
    // The check comes before engine(), so a run that cannot succeed starts neither a conversion
    // nor a runner.
    co_await throwWhenNotReady();
    auto running = run(engine());
    co_return co_await running;
}

// Capturing by reference works because this is a coroutine: path and onProgress live in its frame,
// which waits here until the reading has ended.
QCoro::Task<QString> WhisperTranscriber::transcribe(QString path, Progress onProgress) {
    auto reading = read<QString>([&](WhisperGgmlEngine& engine) {
        return engine.transcribe(path, settings_.language(), modelName(TranscriptionModel::base), onProgress);
    });
    const QString text = co_await reading;
    co_return tidy(text);
}

// Not a coroutine itself: it returns the task at once and its parameters are gone by then, so the
// lambda must hold copies. The cues keep bracketed marks, as tidy is used for plain text only.
QCoro::Task<std::vector<TimedWords>> WhisperTranscriber::transcribeTimed(QString path, Progress onProgress) {
    return read<std::vector<TimedWords>>([this, path, onProgress](WhisperGgmlEngine& engine) {
        return engine.transcribeTimed(path, settings_.language(), modelName(TranscriptionModel::base), onProgress);
    });
}

void WhisperTranscriber::releaseModel() {
    // Without an engine nothing can be loaded, and none is created just to release it.
    if (!engine_) return;
    try {
        engine_->releaseModel();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcriber release: ") + QString::fromUtf8(error.what()));
    }
}

// "[MUSIC]  hello [NOISE] there" becomes "hello there". "[MUSIC] 12 ..." is left with "12 ...",
// which has no letter, and gives "".
QString WhisperTranscriber::tidy(const QString& text) {
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    QString tidied = text;
    // A blank takes the mark's place, so that "one[x]two" becomes "one two" and not "onetwo"; the
    // next step folds the extra blanks.
    tidied.replace(bracketed, QStringLiteral(" "));
    tidied = tidied.replace(blanks, QStringLiteral(" ")).trimmed();
    return tidied.contains(letter) ? tidied : QString();
}

}  // namespace velto
