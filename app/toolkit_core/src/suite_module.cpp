#include "toolkit_core/src/suite_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace velto {

QStringList suiteModulePaths(const void* anchor, const QString& fileName, const QString& built) {
    QStringList paths;
    Dl_info info{};
    if (dladdr(anchor, &info) && info.dli_fname && *info.dli_fname)
        paths << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().filePath(fileName);
    if (!built.isEmpty()) paths << built;
    paths.removeDuplicates();
    return paths;
}

void* suiteModuleEntry(const QStringList& paths, const char* entry, const QString& fileName, QString& failure) {
    QStringList reasons;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) continue;
        QLibrary library(path);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        if (QFunctionPointer found = library.resolve(entry)) return reinterpret_cast<void*>(found);
        reasons << path + QStringLiteral(" has no entry ") + QString::fromLatin1(entry);
    }
    failure = reasons.isEmpty() ? fileName + QStringLiteral(" is missing") : reasons.join(QStringLiteral("; "));
    return nullptr;
}

}  // namespace velto
