/*
 * Reads and writes the chat media folder and the scratch copies in the temporary folder. A name
 * handed in is cut to its last path part before it is joined to a folder, so "../x" ends as "x".
 * Whole media files are read and written on a pool thread and awaited, while the index, file heads
 * and removals are handled on the calling thread. Reads leave a missing folder missing; writes to
 * the media folder create it first through `ensuredFolder`.
 */
#include "chat_services/src/media/chat_media_folder.h"

#include "platform/src/app_folders.h"
#include "platform/src/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace velto {

namespace {

const QString indexName = QStringLiteral("index.json");
// The wipes find leftover copies by these prefixes alone, so a scratch file made under another
// name would stay behind.
const QString scratchPrefix = QStringLiteral("velto_chat_");
const QString splitPrefix = QStringLiteral("split_");

// None means the file could not be opened; an empty file gives an empty array, which is a
// different answer.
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
    // An empty text stands for success, so a failure is thrown anew here, on the side of the
    // coroutine that awaits.
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
}

}  // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure, and so does the flush: QFile buffers, so a full disk may
    // show itself only there.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                         file.flush();
    if (!written) throw std::runtime_error(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()).toStdString());
}

// Nothing is created here; the folders come into being with the first write or scratch copy.
ChatMediaFolder::ChatMediaFolder(QString supportFolder, QString temporaryFolder)
    : folder_(QDir(supportFolder).filePath(QStringLiteral("chat_media"))), temporary_(std::move(temporaryFolder)) {}

QString ChatMediaFolder::secureFolder() const { return QDir(temporary_).filePath(QStringLiteral("velto_chat_secure")); }

// An empty result means no folder could be made private. The temporary folder is secured first
// because the secure one lies inside it.
QString ChatMediaFolder::scratchFolder(bool secure) const {
    if (temporary_.isEmpty()) return {};
    if (!AppFolders::ensurePrivateFolder(temporary_)) return {};
    if (secure && !AppFolders::ensurePrivateFolder(secureFolder())) return {};
    return secure ? secureFolder() : temporary_;
}

// Runs before each write rather than once, because `clear` removes the folder while the store goes
// on working.
QString ChatMediaFolder::ensuredFolder() const {
    QDir().mkpath(folder_);
    return folder_;
}

QString ChatMediaFolder::filePath(const QString& name) const {
    // The store names every file; a name never leaves the folder.
    return QDir(ensuredFolder()).filePath(QFileInfo(name).fileName());
}

std::optional<QString> ChatMediaFolder::readIndex() const {
    const QString path = QDir(folder_).filePath(indexName);
    auto bytes = readWholeFile(path);
    // The rename replaces the index in one step, so a ".tmp" alone is a whole index written by a
    // run that stopped before renaming it; beside an index it may be cut short, and is ignored.
    if (!bytes && !QFileInfo::exists(path)) bytes = readWholeFile(path + QStringLiteral(".tmp"));
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void ChatMediaFolder::writeIndex(const QString& text) {
    const QString target = filePath(indexName);
    if (!json::writeFileAtomically(target, text.toUtf8()))
        throw std::runtime_error(QStringLiteral("%1 could not be written").arg(target).toStdString());
}

QCoro::Task<std::optional<QByteArray>> ChatMediaFolder::read(QString name) const {
    const QString path = QDir(folder_).filePath(QFileInfo(name).fileName());
    // The job captures the finished path and not `this`, so the pool thread touches no member of
    // the folder object.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path] { return readWholeFile(path); });
    co_return co_await reading;
}

QCoro::Task<> ChatMediaFolder::write(QString name, QByteArray bytes) {
    co_await writeOffTheLoop(filePath(name), std::move(bytes));
}

std::optional<QByteArray> ChatMediaFolder::head(const QString& name, qint64 count) const {
    QFile file(QDir(folder_).filePath(QFileInfo(name).fileName()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file shorter than `count` gives the bytes it has, so the result may be smaller than asked.
    return file.read(count);
}

void ChatMediaFolder::remove(const QString& name) { QFile::remove(QDir(folder_).filePath(QFileInfo(name).fileName())); }

std::optional<QString> ChatMediaFolder::pathOf(const QString& name) const {
    const QString path = QDir(folder_).filePath(QFileInfo(name).fileName());
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QCoro::Task<QString> ChatMediaFolder::scratch(QString name, QByteArray bytes, bool secure) {
    const QString folder = scratchFolder(secure);
    if (folder.isEmpty()) throw std::runtime_error("no private scratch folder");
    const QString path = QDir(folder).filePath(scratchPrefix + QFileInfo(name).fileName());
    const QFileInfo existing(path);
    // `isFile` follows links, so without the link test a link to a regular file of the right
    // length would be handed out as the copy.
    if (!existing.isSymLink() && existing.isFile() && existing.size() == bytes.size()) co_return path;
    // Made anew and exclusively: whatever stood at the name (a link above all) is not written through.
    QFile::remove(path);
    if (!AppFolders::createNewFile(path)) throw std::runtime_error(QStringLiteral("%1 could not be made").arg(path).toStdString());
    co_await writeOffTheLoop(path, std::move(bytes));
    co_return path;
}

void ChatMediaFolder::wipeSecure() { QDir(secureFolder()).removeRecursively(); }

void ChatMediaFolder::wipeScratch() {
    if (temporary_.isEmpty()) return;
    const QDir scratch(temporary_);
    // The secure folder's name begins with the same prefix, but the filter lists no directories,
    // so it is left to `wipeSecure`. `System` adds entries such as broken links, which `Files`
    // alone would miss.
    for (const QString& name : scratch.entryList({scratchPrefix + QStringLiteral("*")}, QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(scratch.filePath(name));
    wipeSplitCopies();
}

void ChatMediaFolder::wipeSplitCopies() {
    // An empty folder would be the working folder.
    if (temporary_.isEmpty()) return;
    const QDir scratch(temporary_);
    for (const QString& name : scratch.entryList({splitPrefix + QStringLiteral("*")}, QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(scratch.filePath(name));
}

void ChatMediaFolder::clear() {
    QDir(folder_).removeRecursively();
    // The plain copies and the secure folder are wiped by separate calls, and a full clear needs
    // both.
    wipeScratch();
    wipeSecure();
}

}  // namespace velto
