/*
 * Turns a path or bytes already in memory into one record, and that record into the bytes that are
 * uploaded. Reading prefers the bytes in memory and touches the path only without them. A video
 * with a path first goes through the shrinking step, and whenever that yields nothing the file
 * itself is sent. Disk reads run off the UI loop.
 */
#include "chat_advanced/src/addons/picked_file.h"

#include "ffmpeg/src/attached_video_size.h"
#include "media/src/media_names.h"
#include "toolkit_core/src/off_loop.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

namespace velto {

namespace {

// The dot belongs to the match: "Clip.MP4" ends in "mp4" here, "clipmp4" does not.
bool endsInOneOf(const QString& name, const QStringList& extensions) {
    for (const QString& extension : extensions)
        if (name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) return true;
    return false;
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    // Throws instead of returning empty bytes, so a file that cannot be opened is not taken for an
    // empty one.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
}

}  // namespace

QString PickedFile::nameOf(const QString& path) {
    // A missing separator counts as -1, so a bare name is kept whole from position 0. In
    // "C:\a/b.png" the later cut is at 4, which leaves "b.png".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

PickedFile PickedFile::of(const QString& path, std::optional<QString> mime) {
    PickedFile file;
    file.path = path;
    file.name = nameOf(path);
    file.mime = std::move(mime);
    const QFileInfo info(path);
    // A folder or a missing path also ends up as 0.
    file.size = info.isFile() ? info.size() : 0;
    return file;
}

PickedFile PickedFile::received(QByteArray bytes, const QString& name, const QString& mime) {
    PickedFile file;
    file.name = MediaNames::plain(name);
    // An empty type stays unset, which leaves the kind to the name's extension.
    if (!mime.isEmpty()) file.mime = mime;
    // Measured before the next line moves the bytes away.
    file.size = bytes.size();
    file.bytes = std::move(bytes);
    return file;
}

bool PickedFile::isVideo() const {
    // A matching type settles it, but another type does not rule a video out: "a.mp4" sent as
    // "application/octet-stream" still counts through its name.
    if (mime && mime->startsWith(QLatin1String("video/"), Qt::CaseInsensitive)) return true;
    static const QStringList videos{"mp4", "mov", "m4v", "3gp", "webm", "mkv", "avi"};
    return endsInOneOf(name, videos);
}

bool PickedFile::isImage() const {
    if (mime && mime->startsWith(QLatin1String("image/"), Qt::CaseInsensitive)) return true;
    static const QStringList pictures{"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp"};
    return endsInOneOf(name, pictures);
}

QCoro::Task<QByteArray> PickedFile::readAsBytes() const {
    if (bytes) co_return *bytes;
    // The worker gets its own copy of the path and so never reaches into this object from another
    // thread.
    const QString from = path;
    auto reading = offLoop([from] { return readWhole(from); });
    co_return co_await reading;
}

QCoro::Task<QByteArray> PickedFile::bytesToSend() const {
    // Received bytes have no path to shrink from and go out as they are.
    if (isVideo() && !path.isEmpty()) {
        auto shrinking = shrinkAttachedVideo(path);
        const std::optional<QString> copy = co_await shrinking;
        if (copy) {
            const QString smaller = *copy;
            auto reading = offLoop([smaller]() -> QByteArray {
                QByteArray read;
                try {
                    read = readWhole(smaller);
                } catch (const std::exception&) {
                }
                // Runs whether or not the read worked, so the temporary copy does not stay behind.
                // A failed read arrives below as empty bytes and leads to the original file.
                QFile::remove(smaller);
                return read;
            });
            const QByteArray read = co_await reading;
            if (!read.isEmpty()) co_return read;
        }
    }
    auto reading = readAsBytes();
    co_return co_await reading;
}

// Only the last extension goes: "a.b.png" gives "a.b.jpg", and "photo", having none, gives
// "photo.jpg".
QString editedPictureName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg");
}

}  // namespace velto
