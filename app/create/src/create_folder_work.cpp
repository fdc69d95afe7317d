/*
 * Does the blocking disk work for media folders and turns Qt's false results into thrown errors
 * through one helper. Listing and clearing share plainFiles, so they agree on which files count.
 * Copying several names is the exception to throwing: it gathers the failures, so one bad file
 * does not stop the rest.
 */
#include "create/src/create_folder_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace velto::createFolders {

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QFileInfoList plainFiles(const QString& folder) {
    const QFileInfo info(folder);
    // QDir gives an empty list for a folder that is missing or cannot be read, so without these
    // checks a failure would pass for an empty folder.
    if (!info.isDir()) fail(folder + QStringLiteral(": not a folder"));
    if (!info.isReadable()) fail(folder + QStringLiteral(": cannot be read"));
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
}

}  // namespace

bool isPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Both separators are refused on every platform, so "a\b" is not plain even where a backslash
    // may stand in a file name.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void make(const QString& folder) {
    if (!QDir().mkpath(folder)) fail(folder + QStringLiteral(": cannot be made"));
}

void copyFile(const QString& source, const QString& target) {
    QFile file(source);
    if (!file.copy(target)) fail(file.errorString());
}

QStringList copyNames(const QString& from, const QString& to, const QStringList& names) {
    QStringList failures;
    for (const QString& name : names) {
        try {
            copyFile(QDir(from).filePath(name), QDir(to).filePath(name));
        } catch (const std::runtime_error& error) {
            failures << name + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
    }
    return failures;
}

void writeFile(const QString& target, const QByteArray& bytes) {
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a write that breaks
    // off leaves no half file under the target's name. A short count is a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(file.errorString());
}

void removeFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    if (!dir.removeRecursively()) fail(QStringLiteral("the folder could not be removed"));
}

QSet<QString> fileNames(const QString& folder) {
    QSet<QString> names;
    for (const QFileInfo& file : plainFiles(folder)) names.insert(file.fileName());
    return names;
}

void removeFilesBut(const QString& folder, const std::function<bool(const QString&)>& keep) {
    // The list is complete before the first removal, so deleting does not disturb the loop.
    for (const QFileInfo& file : plainFiles(folder)) {
        if (keep(file.fileName())) continue;
        QFile doomed(file.filePath());
        if (!doomed.remove()) fail(file.fileName() + QStringLiteral(": ") + doomed.errorString());
    }
}

}  // namespace velto::createFolders
