#pragma once
// Where the media editor's exports, slideshows and downloads go: new files in the
// application's temporary folder, each made here so that no two runs share one.
#include <QString>

namespace velto::edit_files {

// A new empty file "edit_<microseconds>.<extension>" in the temporary folder.
QString fresh(const QString& extension);

// The file an export with a chosen name writes: the name with \ / : * ? " < > | made "_" and
// trimmed ("edit_<microseconds>" when nothing is left), and ".mp4", inside a new folder of its
// own, so the member's name is kept and a file handed out before is never overwritten.
QString namedFile(const QString& name);

// Deletes a file made by fresh() or namedFile(), and namedFile()'s folder with it; failures
// are ignored.
void discard(const QString& path);

}  // namespace velto::edit_files
