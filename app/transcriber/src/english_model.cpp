/*
 * Finds the English model's folder and its parts, and turns them into a ready decoder through an
 * entry point looked up in a separate library. Loading checks the model first, then the library,
 * then calls the entry; a failure at any step gives a debug line and a null pointer.
 */
#include "transcriber/src/english_model.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/suite_module.h"

#include <QDir>
#include <QFileInfo>

namespace velto {

namespace {

const QString packageFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

QString acousticModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us")); }
QString languageModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us.lm.bin")); }
QString dictionary(const QString& folder) { return QDir(folder).filePath(QStringLiteral("cmudict-en-us.dict")); }

using LoadDecoder = decltype(&velto_load_sphinx_decoder);

// The lookup runs on the first call, and its result, a failure included, is kept for the life of
// the process.
const SuiteModuleEntry<LoadDecoder>& decoderModule() {
    static const auto module =
        suiteModuleEntry<LoadDecoder>("libvelto_sphinx.so", VELTO_SPHINX_MODULE_BUILT, "velto_load_sphinx_decoder");
    return module;
}

}  // namespace

QString EnglishModel::folder() {
    const QString chosen = qEnvironmentVariable("VELTO_ENGLISH_MODEL_DIR");
    // A variable set to an empty string counts as unset.
    return chosen.isEmpty() ? packageFolder : chosen;
}

bool EnglishModel::isPresent(const QString& folder) {
    // The acoustic model is a directory, the other two are plain files. Only their presence is
    // tested, so a damaged model passes here and fails in the module's call.
    return QFileInfo(acousticModel(folder)).isDir() && QFileInfo(languageModel(folder)).isFile() &&
           QFileInfo(dictionary(folder)).isFile();
}

std::unique_ptr<SphinxDecoder> SphinxDecoder::load(const QString& folder, const QString& area) {
    if (!EnglishModel::isPresent(folder)) {
        debugLine(area + QStringLiteral(": no English model in ") + folder);
        return nullptr;
    }
    const SuiteModuleEntry<LoadDecoder>& module = decoderModule();
    if (!module.call) {
        debugLine(area + QStringLiteral(": the English model's decoder is missing: ") + module.failure);
        return nullptr;
    }
    const SphinxModelFiles files{folder, acousticModel(folder), languageModel(folder), dictionary(folder)};
    QString failure;
    // The entry returns a raw pointer that the caller owns, so it goes straight into the
    // unique_ptr; when it is null, the reason is in the failure text.
    std::unique_ptr<SphinxDecoder> decoder(module.call(files, failure));
    if (!decoder) debugLine(area + QStringLiteral(": ") + failure);
    return decoder;
}

}  // namespace velto
