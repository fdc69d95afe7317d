#pragma once
// The note files on the device: one file per file id, named by the id, in a folder of their
// own. Each call checks the id first; an id that is not a plain name is never read, written or
// deleted. NoteFiles is the only caller.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velto::note_files_io {

// Letters, digits and "-", 1 to 36 characters.
bool isSafeName(const QString& id);

// The file's bytes; none when there is no such file or the id is unsafe.
std::optional<QByteArray> read(const QString& folder, const QString& id);
// Writes and flushes the file (the folder is made when missing); false when it failed.
bool write(const QString& folder, const QString& id, const QByteArray& bytes);
// Deletes the file when it exists.
void remove(const QString& folder, const QString& id);
bool exists(const QString& folder, const QString& id);

}  // namespace velto::note_files_io
