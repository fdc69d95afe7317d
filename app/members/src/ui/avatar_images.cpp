#include "members/src/ui/avatar_images.h"

#include "media/src/picture_decoding.h"
#include "toolkit_core/src/tasks.h"

#include <QHashFunctions>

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
    if (Decoded* found = decoded_.object(key); found && found->bytes.isSharedWith(bytes))
        return found->image.isNull() ? nullptr : &found->image;
    if (!decoding_.contains(key)) decode(key, bytes, width);
    return nullptr;
}

void AvatarImages::decode(Key key, QByteArray bytes, int width) {
    decoding_.insert(key, bytes);
    auto work = [](AvatarImages* self, Key key, QByteArray bytes, int width) -> QCoro::Task<> {
        PictureBound bound;
        bound.cacheWidth = width;
        auto decoding = decodePicture(bytes, bound);
        const std::optional<QImage> image = co_await decoding;
        self->decoding_.remove(key);
        auto* entry = new Decoded{bytes, image.value_or(QImage())};
        // The bytes count too: an entry keeps them alive after the cache of answers moved on.
        const qsizetype kilobytes = std::max<qsizetype>(1, (entry->image.sizeInBytes() + bytes.size()) / 1024);
        self->decoded_.insert(key, entry, kilobytes);
        emit self->ready(key);
    };
    startTask(QStringLiteral("avatar picture"), work(this, key, std::move(bytes), width));
}

}  // namespace velto
