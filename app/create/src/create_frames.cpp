/*
 * Serves clip pictures from a memory cache and paints and encodes finished frames on worker
 * threads. A clip becomes a path, the path a key, and cached either hands back the future stored
 * under that key or starts a read and stores its future at once, so two requests for one key share
 * one read. The hash and the recency list hold the same keys and must change together. No lock
 * guards them, so calls that reach the cache belong on one thread; frame and png touch none of
 * this state.
 */
#include "create/src/create_frames.h"

#include "create/src/create_frame_paint.h"
#include "create/src/create_helpers.h"
#include "media/src/picture_decoding.h"
#include "toolkit_core/src/debug_line.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QtConcurrent>

namespace velto {

CreateFrames& CreateFrames::shared() {
    static CreateFrames frames;
    return frames;
}

CreateFrames::CreateFrames(Reader reader, qint64 keptBytes) : reader_(std::move(reader)), keptBytesLimit_(keptBytes) {
    // An empty std::function tests false, so a cache made without a reader gets the thread pool
    // one.
    if (!reader_) reader_ = [](const QString& path) { return QtConcurrent::run([path] { return readPictureFile(path); }); };
}

CreatePictureRead CreateFrames::readPictureFile(const QString& path) {
    QFile file(path);
    // Checked before the file is opened, so an oversized file is never loaded into memory. A
    // missing file has size 0, passes this test and fails in open, which supplies the message.
    if (file.size() > maxPictureFileBytes) return {.error = QStringLiteral("the file is too large")};
    if (!file.open(QIODevice::ReadOnly)) return {.error = file.errorString()};
    std::optional<QImage> picture = decodePictureNow(file.readAll(), PictureBound{.cacheWidth = pictureWidth});
    if (!picture) return {.error = QStringLiteral("not a picture that can be decoded")};
    return {.picture = std::move(picture)};
}

std::optional<CreateFrames::Pending> CreateFrames::ofClip(const CreateClip& clip, const QString& folder) {
    if (clip.kind == ClipKind::text || clip.file.isEmpty()) return std::nullopt;
    // A name that createPath refuses gives an empty path, so the clip still gets a future, and the
    // file reader ends it with no picture.
    const QString path = createPath(folder, clip.file);
    return clip.kind == ClipKind::video ? videoStill(path) : picture(path);
}

CreateFrames::Pending CreateFrames::picture(const QString& path) {
    // The decode width is part of the key, as in "a.jpg@1440".
    return cached(path + QStringLiteral("@") + QString::number(pictureWidth), path, [this, path] { return reader_(path); });
}

CreateFrames::Pending CreateFrames::videoStill(const QString& path, double at) {
    // The time is written with six significant digits, so 1.5 gives "#1.5". The ready answer holds
    // neither a picture nor an error, so nothing is logged for it.
    return cached(path + QStringLiteral("#") + QString::number(at), path,
                  [] { return QtFuture::makeReadyFuture(CreatePictureRead{}); });
}

CreateFrames::Pending CreateFrames::cached(const QString& key, const QString& path,
                                           const std::function<QFuture<CreatePictureRead>()>& start) {
    if (const auto found = pictures_.find(key); found != pictures_.end()) {
        // Splicing moves the list node itself, so the iterator held in Kept stays valid.
        recent_.splice(recent_.begin(), recent_, found->place);
        return found->pending;
    }
    // The answer is taken where the read ends; its failure is written on the loop, once for this
    // key. Not a continuation run on the loop: one still waiting there when the application
    // object goes holds its promise, whose end then posts to the loop being torn down, and the
    // process never exits.
    Pending pending = start().then([path](const CreatePictureRead& read) {
        if (!read.picture && !read.error.isEmpty()) {
            const QString line = QStringLiteral("create: reading %1: %2").arg(path, read.error);
            // A read that ends as the process exits has no loop left to write on.
            if (QCoreApplication* loop = QCoreApplication::instance())
                QMetaObject::invokeMethod(loop, [line] { debugLine(line); }, Qt::QueuedConnection);
        }
        return read.picture;
    });
    // The list comes first because the hash entry stores the iterator to its new front. Trimming
    // comes last so that the new entry counts too; should it be dropped at once, the local copy of
    // the future still serves the caller.
    recent_.push_front(key);
    pictures_.insert(key, Kept{pending, recent_.begin()});
    trim();
    return pending;
}

namespace {

// An unfinished read counts as 0, since result() would block until it ends. A future that finished
// without a result, as after an exception, has nothing to ask for either.
qint64 bytesOf(const CreateFrames::Pending& pending) {
    if (!pending.isFinished() || pending.resultCount() == 0) return 0;
    const std::optional<QImage> picture = pending.result();
    return picture ? qint64(picture->sizeInBytes()) : 0;
}

}  // namespace

// Summed afresh on each call, because a picture's size is known only once its read has ended,
// which may be long after it was stored.
qint64 CreateFrames::keptBytes() const {
    qint64 total = 0;
    for (const Kept& kept : pictures_) total += bytesOf(kept.pending);
    return total;
}

void CreateFrames::trim() {
    qint64 total = keptBytes();
    auto place = recent_.end();
    // Walks from the oldest key towards the newest until both limits hold. A 1440 × 1000 picture
    // at 4 bytes a pixel takes 5,760,000 bytes, so 34 of them fit in the default 201,326,592.
    while (place != recent_.begin() && (total > keptBytesLimit_ || pictures_.size() > keptEntriesLimit)) {
        --place;
        const auto kept = pictures_.find(*place);
        if (!kept->pending.isFinished()) continue;
        // Taken off before the erase, which destroys the future being measured.
        total -= bytesOf(kept->pending);
        pictures_.erase(kept);
        // erase returns the place after the removed key, so the next step back lands on the next
        // newer one.
        place = recent_.erase(place);
    }
}

QFuture<QImage> CreateFrames::frame(const CreateProject& project, const std::optional<CreateClip>& clip,
                                    const std::optional<QImage>& picture, const std::vector<CreateOverlay>& overlays,
                                    const std::optional<TimedWords>& caption) {
    const QSize size = frameSize(project.shape);
    // Everything is captured by value, as the worker may run after the caller's arguments are
    // gone.
    return QtConcurrent::run([size, clip, picture, overlays, caption] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so areas left unpainted would otherwise show noise.
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        paintCreateFrame(canvas, QSizeF(size), caption, clip, overlays, picture);
        // Ended by hand because the return value is made before the painter's destructor would
        // run.
        canvas.end();
        return image;
    });
}

QFuture<QByteArray> CreateFrames::png(const QImage& image) {
    return QtConcurrent::run([image] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return QByteArray();
        return bytes;
    });
}

}  // namespace velto
