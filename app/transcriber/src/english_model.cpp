#include "transcriber/src/english_model.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/suite_module.h"

#include <QDir>
#include <QFileInfo>

namespace velto {

namespace {

constexpr const char* moduleFile = "libvelto_sphinx.so";

const QString packageFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

QString acousticModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us")); }
QString languageModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us.lm.bin")); }
QString dictionary(const QString& folder) { return QDir(folder).filePath(QStringLiteral("cmudict-en-us.dict")); }

using LoadDecoder = decltype(&velto_load_sphinx_decoder);

LoadDecoder moduleEntry(QString& failure) {
    static QString reason;
    static const auto entry = reinterpret_cast<LoadDecoder>(
        suiteModuleEntry(SphinxDecoder::modulePaths(), "velto_load_sphinx_decoder", QString::fromLatin1(moduleFile), reason));
    failure = reason;
    return entry;
}

}  // namespace

QString EnglishModel::folder() {
    const QString chosen = qEnvironmentVariable("VELTO_ENGLISH_MODEL_DIR");
    return chosen.isEmpty() ? packageFolder : chosen;
}

bool EnglishModel::isPresent(const QString& folder) {
    return QFileInfo(acousticModel(folder)).isDir() && QFileInfo(languageModel(folder)).isFile() &&
           QFileInfo(dictionary(folder)).isFile();
}

QStringList SphinxDecoder::modulePaths() {
#ifdef VELTO_SPHINX_MODULE_BUILT
    const QString built = QStringLiteral(VELTO_SPHINX_MODULE_BUILT);
#else
    const QString built;
#endif
    return suiteModulePaths(reinterpret_cast<const void*>(&SphinxDecoder::modulePaths), QString::fromLatin1(moduleFile), built);
}

std::unique_ptr<SphinxDecoder> SphinxDecoder::load(const QString& folder, const QString& area) {
    if (!EnglishModel::isPresent(folder)) {
        debugLine(area + QStringLiteral(": no English model in ") + folder);
        return nullptr;
    }
    QString failure;
    const LoadDecoder entry = moduleEntry(failure);
    if (!entry) {
        debugLine(area + QStringLiteral(": the English model's decoder is missing: ") + failure);
        return nullptr;
    }
    const SphinxModelFiles files{folder, acousticModel(folder), languageModel(folder), dictionary(folder)};
    std::unique_ptr<SphinxDecoder> decoder(entry(files, failure));
    if (!decoder) debugLine(area + QStringLiteral(": ") + failure);
    return decoder;
}

}  // namespace velto
