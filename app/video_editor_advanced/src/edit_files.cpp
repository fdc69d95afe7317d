/*
 * Claims names in the temporary folder by creating them at once: fresh() makes an empty file,
 * namedFile() a folder around the wanted name. Both count up from the current microseconds until a
 * creation succeeds. When none does, or there is no temporary folder, they log a line and still
 * return a path, at which nothing was made.
 */
#include "video_editor_advanced/src/edit_files.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velto::edit_files {

namespace {

const QString kNamedPrefix = QStringLiteral("edit_named_");
// Names are made from the clock's microseconds; on a clock that stands still (or two calls in
// one microsecond) the next free number is taken.
constexpr int kAttempts = 1000;

}  // namespace

QString fresh(const QString& extension) {
    const QString folder = AppFolders::temporary();
    const qint64 now = Clock::nowUtc().micros();
    for (int attempt = 0; attempt < kAttempts && !folder.isEmpty(); ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral("edit_%1.%2").arg(now + attempt).arg(extension));
        if (AppFolders::createNewFile(path)) return path;
    }
    debugLine(QStringLiteral("media edit: cannot make a new file in %1").arg(folder));
    return QDir(folder).filePath(QStringLiteral("edit_%1.%2").arg(now).arg(extension));
}

QString namedFile(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString cleaned = QString(name).replace(unsafe, QStringLiteral("_")).trimmed();
    const qint64 now = Clock::nowUtc().micros();
    if (cleaned.isEmpty()) cleaned = QStringLiteral("edit_%1").arg(now);
    // "." and ".." name folders, not files.
    if (cleaned == QLatin1String(".") || cleaned == QLatin1String("..")) cleaned.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString temporary = AppFolders::temporary();
    QDir root(temporary);
    for (int attempt = 0; attempt < kAttempts && !temporary.isEmpty(); ++attempt) {
        const QString folder = kNamedPrefix + QString::number(now + attempt);
        // mkdir gives false for a folder that already exists, so success means this call made it:
        // two exports named "trip" land in separate folders.
        if (root.mkdir(folder)) return QDir(root.filePath(folder)).filePath(cleaned + QStringLiteral(".mp4"));
    }
    debugLine(QStringLiteral("media edit: cannot make a new folder in %1").arg(temporary));
    return root.filePath(cleaned + QStringLiteral(".mp4"));
}

void discard(const QString& path) {
    QFile::remove(path);
    const QFileInfo file(path);
    // The prefix check keeps a file from fresh() from touching the shared temporary folder. rmdir
    // takes only empty folders, so the file has to go first.
    if (file.dir().dirName().startsWith(kNamedPrefix)) QDir().rmdir(file.absolutePath());
}

}  // namespace velto::edit_files
