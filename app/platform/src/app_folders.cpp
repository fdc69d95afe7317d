#include "platform/src/app_folders.h"

#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velto {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions othersAny = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// VELTO_HOME is read on every call, so a test that points it elsewhere is followed at once.
QString rootFolder(const QString& homeChild, QStandardPaths::StandardLocation location) {
    const QString home = qEnvironmentVariable("VELTO_HOME");
    if (!home.isEmpty()) return QDir(home).filePath(homeChild);
    const QString standard = QStandardPaths::writableLocation(location);
    if (standard.isEmpty() || location != QStandardPaths::CacheLocation) return standard;
    return QDir(standard).filePath(homeChild);
}

// The support folder holds the member's chats and stores, so only its owner may enter it: it is
// made so, and one of this user's found open to others is closed. Only its mode changes: unlike
// the scratch folder it is never emptied, and a link is left as the member made it.
QString supportFolder(const QString& homeChild, QStandardPaths::StandardLocation location) {
    const QString path = rootFolder(homeChild, location);
    if (path.isEmpty()) {
        debugLine(QStringLiteral("app folders: no place for %1").arg(homeChild));
        return {};
    }
    // Another instance may make it at the same moment; it is as good as our own.
    if (!QFileInfo::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) QDir().mkdir(path, ownerOnly);
    const QFileInfo info(path);
    if (!info.isDir()) {
        debugLine(QStringLiteral("app folders: cannot create %1").arg(path));
        return {};
    }
#ifdef Q_OS_UNIX
    if (!info.isSymLink() && info.ownerId() == ::getuid() && (info.permissions() & othersAny) &&
        !QFile::setPermissions(path, ownerOnly)) {
        debugLine(QStringLiteral("app folders: cannot close %1 to others").arg(path));
    }
#endif
    return QDir(path).absolutePath();
}

bool isPrivateFolder(const QFileInfo& info) {
    if (info.isSymLink() || !info.isDir()) return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid()) return false;
    if (info.permissions() & othersAny) return false;
#endif
    return true;
}

}  // namespace

QString AppFolders::support() { return supportFolder(QStringLiteral("support"), QStandardPaths::AppDataLocation); }

QString AppFolders::temporary() {
    const QString path = rootFolder(QStringLiteral("tmp"), QStandardPaths::CacheLocation);
    if (path.isEmpty()) {
        debugLine(QStringLiteral("app folders: no place for tmp"));
        return {};
    }
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent) || !ensurePrivateFolder(path)) {
        debugLine(QStringLiteral("app folders: cannot create %1").arg(path));
        return {};
    }
    return QDir(path).absolutePath();
}

bool AppFolders::ensurePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (isPrivateFolder(info)) return true;
    if (info.isSymLink() || info.isFile()) {
        // A link is removed itself, never what it points at.
        if (!QFile::remove(path)) return false;
    } else if (info.exists()) {
        // An open folder may hold names planted by others: it is emptied, not reused.
        debugLine(QStringLiteral("app folders: %1 is open to others, made anew").arg(path));
        if (!QDir(path).removeRecursively()) return false;
    }
    // Another instance of the program may make it at the same moment; a private folder of
    // this user's is as good as our own.
    QDir().mkdir(path, ownerOnly);
    return isPrivateFolder(QFileInfo(path));
}

QString AppFolders::temporaryChild(const QString& name) {
    const QString root = temporary();
    if (root.isEmpty()) return {};
    const QString path = QDir(root).filePath(name);
    return ensurePrivateFolder(path) ? path : QString();
}

bool AppFolders::createNewFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

}  // namespace velto
