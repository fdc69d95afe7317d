/*
 * Maps a file id to one file in the given folder and reads, writes, deletes or looks for it, after
 * checking that the id is a plain name.
 */
#include "notes/src/services/note_files_io.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velto::note_files_io {

namespace {

// The folder is made, with any missing parents, on each use.
QString pathOf(const QString& folder, const QString& id) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(id);
}

}  // namespace

// The pattern has no "." or "/", so an id cannot point into another folder; an empty id fails as
// well.
bool isSafeName(const QString& id) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]{1,36}$"));
    return plain.match(id).hasMatch();
}

std::optional<QByteArray> read(const QString& folder, const QString& id) {
    if (!isSafeName(id)) return std::nullopt;
    QFile file(pathOf(folder, id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool write(const QString& folder, const QString& id, const QByteArray& bytes) {
    if (!isSafeName(id)) return false;
    QFile file(pathOf(folder, id));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as failure. flush() stands first in the result so that it runs even
    // then, and both must succeed.
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

void remove(const QString& folder, const QString& id) {
    if (!isSafeName(id)) return;
    QFile::remove(pathOf(folder, id));
}

bool exists(const QString& folder, const QString& id) { return isSafeName(id) && QFile::exists(pathOf(folder, id)); }

}  // namespace velto::note_files_io
