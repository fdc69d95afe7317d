#pragma once
// For tests of what writes scratch files: runs without VELTO_HOME, with the system temporary
// folder (TMPDIR) and the cache location (XDG_CACHE_HOME) moved into a folder of the test's
// own, so it can check that nothing lands in the shared place and all goes to the private one.
#include "platform/src/app_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velto::testing_support {

// Sets an environment variable for one scope and puts the old value back afterwards; a null
// value unsets it.
class EnvOverride {
public:
    EnvOverride(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value.toUtf8());
    }
    ~EnvOverride() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A file's mode as owner, group and others (Qt's own "user" bits left out), and the mode of a
// folder only its owner may enter.
inline QFileDevice::Permissions modeOf(const QString& path) {
    constexpr QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo(path).permissions() & mode;
}
inline constexpr QFileDevice::Permissions ownerOnlyMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

class PrivateTemporary {
public:
    PrivateTemporary()
        : made_(QDir().mkpath(root_.filePath(QStringLiteral("system"))) && QDir().mkpath(root_.filePath(QStringLiteral("cache")))),
          home_("VELTO_HOME", QString()),
          system_("TMPDIR", root_.filePath(QStringLiteral("system"))),
          cache_("XDG_CACHE_HOME", root_.filePath(QStringLiteral("cache"))) {}

    bool valid() const { return made_ && root_.isValid(); }
    QString systemFolder() const { return root_.filePath(QStringLiteral("system")); }
    QString cacheFolder() const { return root_.filePath(QStringLiteral("cache")); }
    // Anything left in the shared temporary folder.
    QStringList systemEntries() const {
        return QDir(systemFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Every file under the private folder, as paths relative to it.
    QStringList privateFiles() const {
        QStringList files;
        const QString root = AppFolders::temporary();
        for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir() && !info.isSymLink()) {
                for (const QString& inner : QDir(info.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                    files << info.fileName() + QLatin1Char('/') + inner;
            } else {
                files << info.fileName();
            }
        }
        return files;
    }

private:
    QTemporaryDir root_;
    bool made_;
    EnvOverride home_, system_, cache_;
};

}  // namespace velto::testing_support
