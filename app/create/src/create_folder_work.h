#pragma once
// The file-system work behind the drafts' media folders. Each function blocks and runs off the
// UI loop (CreateDrafts awaits it through offLoop); failures come back as texts or a thrown
// std::runtime_error, never as a crash. Listings stay in the folder itself: no sub-folders, and
// links are neither listed nor followed.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace velto::createFolders {

// A name that stays inside the folder it is joined to: not empty, not "." or "..", and without
// "/", "\" or NUL.
bool isPlainName(const QString& name);

// Makes the folder with its parents; throws when it cannot.
void make(const QString& folder);
// Copies each name from one folder to another; the failures, one "name: error" each.
QStringList copyNames(const QString& from, const QString& to, const QStringList& names);
// Throws when the file cannot be copied to `target` (an existing target is never replaced).
void copyFile(const QString& source, const QString& target);
// Writes the bytes to a new file and flushes them to disk before it ends; throws on failure.
void writeFile(const QString& target, const QByteArray& bytes);
// Removes the folder with everything in it; nothing when it is gone already. Throws on failure.
void removeFolder(const QString& folder);
// The names of the plain files in the folder; throws when it cannot be listed.
QSet<QString> fileNames(const QString& folder);
// Removes every plain file of the folder whose name `keep` refuses; throws at the first file
// that cannot be removed, leaving the rest.
void removeFilesBut(const QString& folder, const std::function<bool(const QString&)>& keep);

}  // namespace velto::createFolders
