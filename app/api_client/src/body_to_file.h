#pragma once
// An answer's body written to a file as it arrives, so that a large download never sits in
// memory.
#include <QByteArray>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QFile;

namespace velto {

class LaneStream;

// Writes the body into `file`, open for writing, piece by piece, each piece shown to `seen` first
// (a digest, say); the answer is cancelled once `limit` has passed. The file is closed at the end.
// Answers whether every byte was written; a file that was not, and one whose answer failed, is
// removed, and the answer's failure passes on.
QCoro::Task<bool> writeBodyTo(std::shared_ptr<LaneStream> stream, QFile& file, std::chrono::milliseconds limit,
                              std::function<void(const QByteArray& piece)> seen = {});

}  // namespace velto
