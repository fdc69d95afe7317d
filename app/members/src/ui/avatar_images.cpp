/*
 * Answers a paint at once from a cache, or queues the picture and answers null. Queued pictures go
 * to worker threads, a limited number at a time; each result comes back through a coroutine that
 * caches it, announces it with ready() and starts the next, so the painter asks again then.
 */
#include "members/src/ui/avatar_images.h"

#include "media/src/picture_decoding.h"
#include "members/src/ui/avatar_painting.h"
#include "toolkit_core/src/tasks.h"

#include <QHashFunctions>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

size_t qHash(const AvatarImages::Key& key, size_t seed) { return qHashMulti(seed, key.bytes, key.width); }

AvatarImages& AvatarImages::instance() {
    static AvatarImages* shared = new AvatarImages();
    return *shared;
}

AvatarImages::Key AvatarImages::keyOf(const QByteArray& bytes, int width) {
    return Key{quintptr(bytes.constData()), width};
}

const QImage* AvatarImages::image(const QByteArray& bytes, int width) {
    const Key key = keyOf(bytes, width);
    // The pointer belongs to the cache and a later insert may evict it, so draw with it at once
    // and don't keep it.
    if (Decoded* found = decoded_.object(key); found && found->bytes.isSharedWith(bytes))
        return found->image.isNull() ? nullptr : &found->image;
    // Repaints ask again while a decode is pending; this queues each key once.
    if (!decoding_.contains(key)) {
        decoding_.insert(key, bytes);
        waiting_.push_back(Asked{key, bytes});
        startDecodes();
    }
    return nullptr;
}

void AvatarImages::startDecodes() {
    while (running_ < kDecodesAtOnce && !waiting_.empty()) {
        Asked next = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        decode(std::move(next));
    }
}

void AvatarImages::decode(Asked asked) {
    // Captures nothing: the lambda is gone once decode() returns, while parameters live on in the
    // coroutine's frame across the await.
    auto work = [](AvatarImages* self, Asked asked) -> QCoro::Task<> {
        const int width = asked.key.width;
        // Cut round off the UI loop too: drawing it then is a plain copy of its pixels.
        QFuture<std::optional<QImage>> decoding = QtConcurrent::run([bytes = asked.bytes, width]() -> std::optional<QImage> {
            PictureBound bound;
            bound.cacheWidth = width;
            const std::optional<QImage> decoded = decodePictureNow(bytes, bound);
            if (!decoded) return std::nullopt;
            return avatar::roundPicture(*decoded, width);
        });
        const std::optional<QImage> image = co_await decoding;
        --self->running_;
        self->decoding_.remove(asked.key);
        // At width 96 the image takes 36864 bytes; with 28672 bytes of source the cost is 64.
        auto* entry = new Decoded{asked.bytes, image.value_or(QImage())};
        // The bytes count too: an entry keeps them alive after the cache of answers moved on.
        const qsizetype kilobytes = std::max<qsizetype>(1, (entry->image.sizeInBytes() + asked.bytes.size()) / 1024);
        self->decoded_.insert(asked.key, entry, kilobytes);
        // Emitted after the insert, so a slot that calls image() straight away finds the entry.
        emit self->ready(asked.key);
        self->startDecodes();
    };
    startTask(QStringLiteral("avatar picture"), work(this, std::move(asked)));
}

}  // namespace velto
