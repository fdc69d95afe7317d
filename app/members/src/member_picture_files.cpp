/*
 * Maps a member's id to a picture file and reads, writes, dates and removes it. The methods for
 * one member go through pathOf(), whose empty result stops them before they touch the disk.
 */
#include "members/src/member_picture_files.h"

#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

const QString kFolder = QStringLiteral("velto_members");

std::optional<MemberPictureFiles::Read> readNow(const QString& path) {
    QFile file(path);
    // An empty file still gives a result, with no bytes, which callers must tell apart from none.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    MemberPictureFiles::Read read;
    read.bytes = file.readAll();
    read.modified = Timestamp::fromDateTime(QFileInfo(file).lastModified());
    return read;
}

}  // namespace

MemberPictureFiles::MemberPictureFiles(QString supportFolder) : supportFolder_(std::move(supportFolder)) {}

QString MemberPictureFiles::pathOf(qint64 userId) const {
    if (userId < 1) return {};
    const QString support = supportFolder_.isEmpty() ? AppFolders::support() : supportFolder_;
    if (support.isEmpty()) return {};
    return QDir(support).filePath(kFolder + QLatin1Char('/') + QString::number(userId) + QStringLiteral(".img"));
}

QCoro::Task<std::optional<MemberPictureFiles::Read>> MemberPictureFiles::read(qint64 userId) const {
    const QString path = pathOf(userId);
    if (path.isEmpty()) co_return std::nullopt;
    // The path is captured by copy, so the pool thread uses nothing of this object.
    QFuture<std::optional<Read>> reading = QtConcurrent::run([path] { return readNow(path); });
    co_return co_await reading;
}

void MemberPictureFiles::write(qint64 userId, const QByteArray& bytes, Timestamp at) const {
    const QString path = pathOf(userId);
    if (path.isEmpty()) return;
    // The folder is made on demand, since removeAll() deletes it whole.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !json::writeFileAtomically(path, bytes)) {
        debugLine(QStringLiteral("member picture file: cannot write ") + path);
        return;
    }
    // The write leaves the file dated now, so the date is set afterwards. Setting it needs an open
    // file, and Append opens it without cutting off the bytes just written.
    QFile file(path);
    if (file.open(QIODevice::Append)) file.setFileTime(at.toUtc(), QFileDevice::FileModificationTime);
}

void MemberPictureFiles::remove(qint64 userId) const {
    const QString path = pathOf(userId);
    if (!path.isEmpty()) QFile::remove(path);
}

void MemberPictureFiles::removeAll() const {
    // Finds the folder itself because pathOf() needs a valid id.
    const QString support = supportFolder_.isEmpty() ? AppFolders::support() : supportFolder_;
    if (support.isEmpty()) return;
    QDir folder(QDir(support).filePath(kFolder));
    if (folder.exists() && !folder.removeRecursively()) debugLine(QStringLiteral("member picture files: not all removed"));
}

}  // namespace velto
