/*
 * Keeps chat media as files in one folder with an index text beside them, and puts working copies
 * in the temporary folder. Whole media files are read and written on a pool thread while the
 * coroutine waits; the index, head and the lookups work on the calling thread. A name handed in is
 * cut to its last part before it joins a path. Writing into the media folder creates it through
 * filePath, whereas reading leaves it alone and answers none when the file cannot be opened.
 */
#include "chat_ui/src/services/chat_media_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

const QString indexName = QStringLiteral("index.json");
const QString scratchPrefix = QStringLiteral("velto_chat_");

// None means that the file could not be opened; an empty file gives empty bytes, so the two can be
// told apart.
std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// The writer's failure comes back as text: exceptions do not cross the thread.
QCoro::Task<> writeOffTheLoop(QString path, QByteArray bytes) {
    // Named before it is awaited: g++ 12 destroys a temporary awaited future's result twice.
    QFuture<QString> writing = QtConcurrent::run([path, bytes] {
        try {
            writeWholeFile(path, bytes);
            return QString();
        } catch (const std::runtime_error& error) {
            return QString::fromUtf8(error.what());
        }
    });
    const QString failure = co_await writing;
    // Thrown again on the waiting side, so callers meet the same exception as from writeWholeFile
    // itself. Its text is never empty, which leaves the empty string free to mean success.
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
}

}  // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure, and flush pushes out what Qt still buffers, so that a
    // full disk can show here and not unnoticed at closing. Truncating drops the old content
    // first, so a failed write can leave a partial file.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                         file.flush();
    if (!written) throw std::runtime_error(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()).toStdString());
}

ChatMediaFolder::ChatMediaFolder(QString supportFolder, QString temporaryFolder)
    : folder_(QDir(supportFolder).filePath(QStringLiteral("chat_media"))), temporary_(std::move(temporaryFolder)) {}

QString ChatMediaFolder::secureFolder() const { return QDir(temporary_).filePath(QStringLiteral("velto_chat_secure")); }

QString ChatMediaFolder::ensuredFolder() const {
    // The result is not looked at: a folder that could not be made shows up when the file in it is
    // written.
    QDir().mkpath(folder_);
    return folder_;
}

// "../other/a.jpg" becomes "a.jpg" in the folder. Even just asking for a path creates the folder.
QString ChatMediaFolder::filePath(const QString& name) const {
    // The store names every file; a name never leaves the folder.
    return QDir(ensuredFolder()).filePath(QFileInfo(name).fileName());
}

std::optional<QString> ChatMediaFolder::readIndex() const {
    const auto bytes = readWholeFile(QDir(folder_).filePath(indexName));
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void ChatMediaFolder::writeIndex(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const QString target = filePath(indexName);
    const QString temporary = target + QStringLiteral(".tmp");
    try {
        writeWholeFile(temporary, bytes);
        // QFile::rename does not replace an existing file, so the old index has to go first. By
        // then the new text lies complete in the temporary file.
        QFile::remove(target);
        if (QFile::rename(temporary, target)) return;
    } catch (const std::runtime_error&) {
    }
    // Reached when the temporary file could not be written or renamed. The index is then written
    // in place, and a failure of that goes to the caller.
    QFile::remove(temporary);
    writeWholeFile(target, bytes);
}

QCoro::Task<std::optional<QByteArray>> ChatMediaFolder::read(QString name) const {
    const QString path = QDir(folder_).filePath(QFileInfo(name).fileName());
    // The thread gets a copy of the path and nothing of this object.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path] { return readWholeFile(path); });
    co_return co_await reading;
}

QCoro::Task<> ChatMediaFolder::write(QString name, QByteArray bytes) {
    co_await writeOffTheLoop(filePath(name), std::move(bytes));
}

// Gives fewer bytes than `count` when the file is shorter.
std::optional<QByteArray> ChatMediaFolder::head(const QString& name, qint64 count) const {
    QFile file(QDir(folder_).filePath(QFileInfo(name).fileName()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(count);
}

void ChatMediaFolder::remove(const QString& name) { QFile::remove(QDir(folder_).filePath(QFileInfo(name).fileName())); }

std::optional<QString> ChatMediaFolder::pathOf(const QString& name) const {
    const QString path = QDir(folder_).filePath(QFileInfo(name).fileName());
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QCoro::Task<QString> ChatMediaFolder::scratch(QString name, QByteArray bytes, bool secure) {
    const QString folder = secure ? secureFolder() : temporary_;
    // writeWholeFile makes no folders, so the secure one has to exist before the write. Keeping
    // these copies in a folder of their own lets wipeSecure remove them together.
    if (secure) QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(scratchPrefix + QFileInfo(name).fileName());
    // A copy with the same name and size is used again without comparing its content, which relies
    // on a name standing for the same bytes each time.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == bytes.size()) co_return path;
    co_await writeOffTheLoop(path, std::move(bytes));
    co_return path;
}

void ChatMediaFolder::wipeSecure() { QDir(secureFolder()).removeRecursively(); }

// Takes the media, the index and the secure copies; other working copies stay in the temporary
// folder. The next filePath call creates the media folder again.
void ChatMediaFolder::clear() {
    QDir(folder_).removeRecursively();
    wipeSecure();
}

}  // namespace velto
