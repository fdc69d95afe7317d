/*
 * Tries the candidate paths in order and gives the entry's address from the first library that
 * both loads and has it; each existing path that falls short adds a reason, and the search goes
 * on.
 */
#include "toolkit_core/src/suite_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <dlfcn.h>

namespace velto {

namespace {

// The toolkit is linked into the same file as every caller, so the file this function was loaded
// from is theirs.
QStringList modulePaths(const QString& fileName, const char* built) {
    QStringList paths;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&modulePaths), &info) && info.dli_fname && *info.dli_fname)
        paths << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().filePath(fileName);
    if (built && *built) paths << QString::fromUtf8(built);
    // When both places are the same path, a second try would only repeat the reason.
    paths.removeDuplicates();
    return paths;
}

}  // namespace

void* suiteModuleAddress(const char* fileName, const char* built, const char* entry, QString& failure) {
    const QString name = QString::fromLatin1(fileName);
    QStringList reasons;
    for (const QString& path : modulePaths(name, built)) {
        // A path that does not exist leaves no reason, so an empty list at the end means no file
        // was found.
        if (!QFileInfo::exists(path)) continue;
        // Destroying a QLibrary does not unload the library, so the returned address outlives this
        // local.
        QLibrary library(path);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        if (QFunctionPointer found = library.resolve(entry)) return reinterpret_cast<void*>(found);
        reasons << path + QStringLiteral(" has no entry ") + QString::fromLatin1(entry);
    }
    failure = reasons.isEmpty() ? name + QStringLiteral(" is missing") : reasons.join(QStringLiteral("; "));
    return nullptr;
}

}  // namespace velto
