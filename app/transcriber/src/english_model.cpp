#include "transcriber/src/english_model.h"

#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace velto {

namespace {

constexpr const char* moduleFile = "libvelto_sphinx.so";

const QString packageFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

QString acousticModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us")); }
QString languageModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us.lm.bin")); }
QString dictionary(const QString& folder) { return QDir(folder).filePath(QStringLiteral("cmudict-en-us.dict")); }

using LoadDecoder = decltype(&velto_load_sphinx_decoder);

// The module stays loaded for the rest of the process, as the decoders it made may.
LoadDecoder moduleEntry(QString& failure) {
    static QString reason;
    static const LoadDecoder entry = []() -> LoadDecoder {
        QStringList reasons;
        for (const QString& path : SphinxDecoder::modulePaths()) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary library(path);
            if (!library.load()) {
                reasons << library.errorString();
                continue;
            }
            if (auto found = reinterpret_cast<LoadDecoder>(library.resolve("velto_load_sphinx_decoder"))) return found;
            reasons << path + QStringLiteral(" has no entry velto_load_sphinx_decoder");
        }
        reason = reasons.isEmpty() ? QString::fromLatin1(moduleFile) + QStringLiteral(" is missing")
                                   : reasons.join(QStringLiteral("; "));
        return nullptr;
    }();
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
    QStringList paths;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&SphinxDecoder::modulePaths), &info) && info.dli_fname && *info.dli_fname)
        paths << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().filePath(QString::fromLatin1(moduleFile));
#ifdef VELTO_SPHINX_MODULE_BUILT
    paths << QStringLiteral(VELTO_SPHINX_MODULE_BUILT);
#endif
    paths.removeDuplicates();
    return paths;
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
