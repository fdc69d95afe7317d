/*
 * Holds one file on disk through its life: created, appended to, closed, then either moved away or
 * deleted. The open file and its path are kept apart, so the path outlives close() and can still
 * be moved or dropped. The destructor deletes whatever path is still held, so after a successful
 * move forget() has to be called to let go of it.
 */
#include "chat_advanced/src/calls/beam_part.h"

#include "chat_advanced/src/calls/beam_files.h"
#include "platform/src/app_folders.h"

#include <cstdio>
#include <utility>

namespace velto {

std::optional<QString> BeamPart::open(const QString& folder, const QString& beamId, const QString& name) {
    const QString part = BeamFiles::partPathFor(folder, beamId, name);
    QFile::remove(part);
    file_ = std::make_unique<QFile>(part);
    if (folder.isEmpty() || !AppFolders::createNewFile(part) || !file_->open(QIODevice::WriteOnly | QIODevice::Append)) {
        // An empty folder or a failed creation leaves no error on the QFile, so a general reason
        // stands in for its text.
        const QString why = folder.isEmpty() || file_->error() == QFileDevice::NoError ? QStringLiteral("the file could not be created")
                                                                                       : file_->errorString();
        file_.reset();
        return why;
    }
    path_ = part;
    return std::nullopt;
}

std::optional<QString> BeamPart::write(const QByteArray& bytes) {
    // Needs a successful open() before it. A short count and the -1 of a failed write both differ
    // from the size.
    if (file_->write(bytes) != bytes.size()) return file_->errorString();
    return std::nullopt;
}

void BeamPart::close() {
    if (!file_) return;
    file_->flush();
    file_->close();
    file_.reset();
}

QCoro::Task<> BeamPart::moveTo(QString kept, std::function<bool(const QString& from, const QString& to)> moveFile) {
    const QString part = path_.value_or(QString());
    const bool moved = moveFile ? moveFile(part, kept) : rename(part, kept);
    if (moved) co_return;
    auto copying = BeamFiles::moveOffLoop(part, kept);
    co_await copying;
}

bool BeamPart::rename(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0;
}

void BeamPart::drop() {
    if (file_) {
        file_->close();
        file_.reset();
    }
    // The path is cleared as it is read, so a second drop() deletes nothing.
    if (path_) QFile::remove(*std::exchange(path_, std::nullopt));
}

void BeamPart::forget() {
    file_.reset();
    path_.reset();
}

}  // namespace velto
