/*
 * Hands files out of the app through the share sheet, the photo library or a plain copy to a given
 * path. A share with bytes writes a private copy, opens the sheet on it and leaves its removal to
 * a delayed task; a generation number per path ties the removal to the latest share. Gallery saves
 * are tried first and ask for permission after a failure. Failures leave as exceptions, with
 * CameraMediaException for the sentences meant for the member.
 */
#include "media/src/media_saving.h"

#include "media/src/camera_media_exception.h"
#include "media/src/media_hooks.h"
#include "media/src/media_names.h"
#include "media/src/platform_sharing.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <stdexcept>

namespace velto {

QString textOf(SaveKind kind) {
    switch (kind) {
    case SaveKind::picture: return QStringLiteral("SaveKind.picture");
    case SaveKind::video: return QStringLiteral("SaveKind.video");
    case SaveKind::audio: return QStringLiteral("SaveKind.audio");
    case SaveKind::file: return QStringLiteral("SaveKind.file");
    }
    return {};
}

namespace {

// Kept out of the coroutines: g++ 12 cannot build QStringLiteral's static data inside one.
const QString videoKind = QStringLiteral("video");
// MediaNames::clean treats a kind other than "video" and "audio" as a picture, so this word gives
// "IMG" names and "jpg".
const QString photoKind = QStringLiteral("photo");
const QString defaultShareName = QStringLiteral("file");
const QString permissionArea = QStringLiteral("save to gallery permission: ");
const QString saveArea = QStringLiteral("save to gallery: ");
const QString shareCopiesName = QStringLiteral("shared");
const QString removeArea = QStringLiteral("share: remove the copy");

// The latest share of each copy's path: a copy written again under the same name waits for its
// own removal rather than an earlier share's.
QHash<QString, quint64>& shareGenerations() {
    static QHash<QString, quint64> generations;
    return generations;
}

QCoro::Task<> removeLater(QString copy, quint64 generation) {
    co_await delay(media_saving::shareCopyLifetime);
    // Two sheets over the same path close at minute 0 and minute 10: the first removal wakes at 30
    // with generation 1, finds 2 and leaves the file, and the second removes it at 40.
    if (shareGenerations().value(copy) != generation) co_return;
    shareGenerations().remove(copy);
    QFile::remove(copy);
}

void writeBytes(const QString& target, const QByteArray& bytes) {
    // QSaveFile writes beside the target and renames on commit, so a failed write leaves an
    // earlier file at the target as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("could not write %1: %2").arg(target, file.errorString()).toStdString());
}

QCoro::Task<> saveStep(const QString& path, bool video) {
    if (video) {
        co_await PhotoLibrary::saveVideo(path, MediaNames::clean(path, videoKind), media_saving::moviesFolder);
    } else {
        co_await PhotoLibrary::savePicture(path, MediaNames::clean(path, photoKind),
                                           media_saving::picturesFolder);
    }
}

}  // namespace

QCoro::Task<std::optional<QString>> shareOutside(std::optional<QByteArray> bytes, std::optional<QString> mime,
                                                 std::optional<QString> name, std::optional<QString> text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    // Text of spaces alone counts as none, while bytes that are present but empty are still shared
    // as a file.
    if (trimmed.isEmpty() && !bytes) co_return media_saving::nothingToShare;
    // Asked first, so a share that cannot happen leaves no copy behind.
    if (!ShareSheet::available()) throw CameraMediaException(ShareSheet::unavailable);
    std::vector<SharedFile> files;
    QString copy;
    quint64 generation = 0;
    if (bytes) {
        const QString folder = shareCopiesFolder();
        if (folder.isEmpty()) throw std::runtime_error("no private folder for the shared copy");
        // plain cuts the name to its last part, so the copy lands in the folder itself. Shares
        // under one name use one path, and the later overwrites the earlier.
        copy = QDir(folder).filePath(MediaNames::plain(name.value_or(defaultShareName), defaultShareName));
        writeBytes(copy, *bytes);
        generation = ++shareGenerations()[copy];
        files.push_back({copy, mime});
    }
    try {
        co_await ShareSheet::open(std::move(files), trimmed);
    } catch (...) {
        if (!copy.isEmpty()) QFile::remove(copy);
        throw;
    }
    // The removal runs as its own task, so the caller has its answer without waiting out the
    // lifetime.
    if (!copy.isEmpty()) startTask(removeArea, removeLater(copy, generation));
    co_return std::nullopt;
}

QString shareCopiesFolder() { return AppFolders::temporaryChild(shareCopiesName); }

void clearShareCopies() {
    const QString folder = shareCopiesFolder();
    if (folder.isEmpty()) return;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) dir.remove(name);
}

QCoro::Task<> shareFile(QString path, std::optional<QString> mime) {
    std::vector<SharedFile> files{SharedFile{path, mime}};
    co_await ShareSheet::open(std::move(files), QString());
}

QCoro::Task<QString> saveToGallery(QString path, bool video) {
    if (video && MediaHooks::hooks.videoReadyHook) path = co_await MediaHooks::hooks.videoReadyHook(path);
    // co_await is not allowed in a catch handler, so the flag carries the result out of the try
    // and the permission question follows below it.
    bool savedFirstTime = false;
    try {
        co_await saveStep(path, video);
        savedFirstTime = true;
    } catch (...) {
    }
    if (savedFirstTime) co_return media_saving::savedToPhotos;

    PhotoLibrary::Access access = PhotoLibrary::Access::notDetermined;
    try {
        access = co_await PhotoLibrary::requestAddAccess();
    } catch (...) {
        debugLine(permissionArea + errorText(std::current_exception()));
        throw CameraMediaException(media_saving::couldNotSave);
    }
    if (access != PhotoLibrary::Access::authorized && access != PhotoLibrary::Access::limited)
        throw CameraMediaException(media_saving::needsPermission);
    try {
        co_await saveStep(path, video);
    } catch (...) {
        debugLine(saveArea + errorText(std::current_exception()));
        throw CameraMediaException(media_saving::couldNotSave);
    }
    co_return media_saving::savedToPhotos;
}

QCoro::Task<QString> saveAudioToDevice(QString, QString) {
    throw CameraMediaException(media_saving::useShareForAudio);
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches the
    // caller at its await.
    co_return QString();
}

void writeFileTo(const FileToSave& file, const QString& target) {
    if (file.bytes) {
        writeBytes(target, *file.bytes);
        return;
    }
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("could not read %1: %2").arg(file.path, source.errorString()).toStdString());
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("could not write %1: %2").arg(target, copy.errorString()).toStdString());
    // Copies in pieces of 1 MiB, so a large file is not held in memory whole: 2.5 MiB takes three
    // reads.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFile::NoError) break;
        if (copy.write(chunk) != chunk.size()) break;
    }
    // After a read error commit is not called, and after a failed write it answers false; either
    // way the target keeps its old content.
    if (source.error() != QFile::NoError || !copy.commit())
        throw std::runtime_error(QStringLiteral("could not copy to %1: %2").arg(target, copy.errorString()).toStdString());
}

}  // namespace velto
