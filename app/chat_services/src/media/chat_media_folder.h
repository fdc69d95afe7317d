#pragma once
// The folder "chat_media" in the support folder that holds the chat media store's index, kept
// media and poster stills, and the scratch copies in the temporary folder that players and
// openers read. Names given to it are file names the store made; media bytes are read and
// written off the UI loop.
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatMediaFolder {
public:
    // The folder "chat_media" under `supportFolder`; scratch copies go under `temporaryFolder`.
    ChatMediaFolder(QString supportFolder, QString temporaryFolder);

    // The contents of "index.json", or of "index.json.tmp" when a run stopped before renaming
    // it; none when neither exists.
    std::optional<QString> readIndex() const;
    // Writes "index.json.tmp" and renames it over "index.json", so the old index stays whole
    // until the new one is. Throws when that fails.
    void writeIndex(const QString& text);
    // None when the file does not exist.
    QCoro::Task<std::optional<QByteArray>> read(QString name) const;
    // Throws when the file cannot be written whole.
    QCoro::Task<> write(QString name, QByteArray bytes);
    // The first `count` bytes; none when the file cannot be read.
    std::optional<QByteArray> head(const QString& name, qint64 count) const;
    // Failures are ignored: a file that cannot be removed is simply left.
    void remove(const QString& name);
    // The file's full path when it exists.
    std::optional<QString> pathOf(const QString& name) const;
    // The path of a scratch copy "velto_chat_<name>" holding `bytes`, in the secure scratch
    // folder for hidden media; a copy of the same length already there is not written again.
    // Both folders are private to this user (checked before each use); throws when they cannot
    // be made so or the copy cannot be written.
    QCoro::Task<QString> scratch(QString name, QByteArray bytes, bool secure);
    // Deletes the secure scratch folder with what it holds.
    void wipeSecure();
    // Deletes the plain scratch copies, and the decrypted recordings that shared transcription
    // left ("split_" copies, removed by their run unless it was cut short).
    void wipeScratch();
    // Deletes only the "split_" copies: done when the store loads, before any run begins.
    void wipeSplitCopies();
    // Deletes the whole chat media folder, then every scratch copy.
    void clear();

    QString folder() const { return folder_; }
    QString secureFolder() const;

private:
    QString ensuredFolder() const;
    // The private folder scratch copies go to; empty when it cannot be made private.
    QString scratchFolder(bool secure) const;
    QString filePath(const QString& name) const;

    QString folder_;
    QString temporary_;
};

// Writes the bytes to `path`, flushed to disk; throws a runtime error naming the path when it
// cannot.
void writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace velto
