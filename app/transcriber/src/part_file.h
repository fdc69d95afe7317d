#pragma once
// Writes a file that must never be seen half-written: the bytes go to "<path>.part", are
// flushed, and the ".part" file is renamed over `path` in one step. The installed Whisper model
// and the transcript journal are written this way.
#include <QByteArray>
#include <QString>

namespace velto {

// Throws std::runtime_error when writing or renaming fails; no ".part" file is left then.
void writeThroughPart(const QString& path, const QByteArray& bytes);

}  // namespace velto
