#include "platform/src/app_folders.h"

#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QStandardPaths>

namespace velto {

namespace {

// VELTO_HOME is read on every call, so a test that points it elsewhere is followed at once.
QString folder(const QString& homeChild, QStandardPaths::StandardLocation location) {
    const QString home = qEnvironmentVariable("VELTO_HOME");
    const QString path = home.isEmpty() ? QStandardPaths::writableLocation(location)
                                        : QDir(home).filePath(homeChild);
    if (path.isEmpty()) {
        debugLine(QStringLiteral("app folders: no place for %1").arg(homeChild));
        return {};
    }
    if (!QDir().mkpath(path)) {
        debugLine(QStringLiteral("app folders: cannot create %1").arg(path));
        return {};
    }
    return QDir(path).absolutePath();
}

}  // namespace

QString AppFolders::support() { return folder(QStringLiteral("support"), QStandardPaths::AppDataLocation); }

QString AppFolders::temporary() { return folder(QStringLiteral("tmp"), QStandardPaths::TempLocation); }

}  // namespace velto
