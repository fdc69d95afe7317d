/*
 * The write and the rename both report failure through fail, so the file at path keeps its old
 * content unless the rename succeeds.
 */
#include "transcriber/src/part_file.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velto {

namespace {

[[noreturn]] void fail(const QString& partPath, const QString& what) {
    QFile::remove(partPath);
    throw std::runtime_error(what.toStdString());
}

}  // namespace

void writeThroughPart(const QString& path, const QByteArray& bytes) {
    const QString partPath = path + QStringLiteral(".part");
    {
        // The inner scope closes the file before the rename, because Windows can refuse to move a
        // file that is still open.
        QFile part(partPath);
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(partPath, QStringLiteral("cannot write %1: %2").arg(partPath, part.errorString()));
        // A short write counts as a failure too, and flush brings out errors in what QFile still
        // buffers.
        if (part.write(bytes) != bytes.size() || !part.flush())
            fail(partPath, QStringLiteral("cannot write %1: %2").arg(partPath, part.errorString()));
    }
    // std::filesystem::rename replaces an older file in one step on both systems.
    std::error_code error;
    std::filesystem::rename(partPath.toStdU16String(), path.toStdU16String(), error);
    if (error) fail(partPath, QStringLiteral("cannot rename %1: %2").arg(partPath, QString::fromStdString(error.message())));
}

}  // namespace velto
