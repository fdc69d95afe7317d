/*
 * Hands out tiles from a cache keyed by the item's key and starts the work that fills a missing
 * one: a picture goes through fetch(), a video through fetchPoster(). Both take what source_
 * gives, decode it at decodeWidth, write the outcome into tiles_ and emit changed() so that a view
 * can ask tile() again. Each lookup through tile() renews the entry's place, and put() drops the
 * one longest unused once the cache is full.
 */
#include "chat_ui/src/chat_media/media_tile_pictures.h"

#include "chat_services/src/media/chat_media_store.h"
#include "media/src/picture_decoding.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

class MediaTilePictures::StoreSource final : public TilePictureSource {
public:
    explicit StoreSource(ChatMediaStore& store) : store_(store) {}
    QCoro::Task<QString> file(ChatMedia item) override { return store_.fileOf(std::move(item)); }
    std::optional<QByteArray> posterNow(qint64 serverId) override { return store_.posterNow(serverId); }
    QCoro::Task<std::optional<QByteArray>> poster(qint64 serverId, std::optional<QString> fileKey, bool share) override {
        return store_.poster(serverId, std::move(fileKey), share);
    }

private:
    ChatMediaStore& store_;
};

// source_ binds to what ownSource_ points at, so ownSource_ has to stay declared before it in the
// class.
MediaTilePictures::MediaTilePictures(ChatMediaStore& store, QObject* parent)
    : QObject(parent), ownSource_(std::make_unique<StoreSource>(store)), source_(*ownSource_) {}

MediaTilePictures::MediaTilePictures(TilePictureSource& source, QObject* parent) : QObject(parent), source_(source) {}

// Defined here because StoreSource is complete only in this file, and unique_ptr needs the full
// type to delete it.
MediaTilePictures::~MediaTilePictures() = default;

void MediaTilePictures::put(const QString& key, Tile tile) {
    // Only a new key makes room: with 300 held, a 301st key first drops one, while replacing a
    // held tile drops nothing.
    while (tiles_.size() >= maxTiles && !tiles_.contains(key)) {
        const auto oldest = std::min_element(tiles_.cbegin(), tiles_.cend(),
                                             [](const Held& a, const Held& b) { return a.used < b.used; });
        tiles_.erase(oldest);
    }
    Held& held = tiles_[key];
    held.tile = std::move(tile);
    held.used = ++uses_;
}

// The reference points into tiles_, so it holds only until the next insertion or removal there.
const MediaTilePictures::Tile& MediaTilePictures::tile(const ChatMedia& item) {
    const QString key = item.key();
    if (auto found = tiles_.find(key); found != tiles_.end()) {
        found->used = ++uses_;
        return found->tile;
    }
    Tile fresh;
    // A video tile draws at once (a dark box until its poster is decoded).
    if (item.isVideo()) fresh.state = State::shown;
    // Stored before the work starts: later paints then find the entry and start no second fetch,
    // and fetchPoster() has an entry to fill.
    put(key, std::move(fresh));
    if (item.isVideo()) lookAgain(item);
    else startOwnedTask(this, QStringLiteral("chat media tile"), [this, item]() -> QCoro::Task<> { return fetch(item); });
    // Looked up again: the work started may have answered already.
    return tiles_.find(key)->tile;
}

void MediaTilePictures::retry(const ChatMedia& item) {
    tiles_.remove(item.key());
    tile(item);
    emit changed(item.key());
}

void MediaTilePictures::lookAgain(const ChatMedia& item) {
    // A tile holds on to the poster it got.
    if (const auto found = tiles_.constFind(item.key()); found != tiles_.constEnd() && !found->tile.image.isNull()) return;
    startOwnedTask(this, QStringLiteral("chat media poster"), [this, item]() -> QCoro::Task<> { return fetchPoster(item); });
}

// A path is kept even when the picture could not be decoded, so the viewer gets that file without
// a new fetch. A path fetched here is not stored in the tile.
QCoro::Task<QString> MediaTilePictures::file(ChatMedia item) {
    if (const auto found = tiles_.constFind(item.key()); found != tiles_.constEnd() && !found->tile.path.isEmpty())
        co_return found->tile.path;
    auto fetching = guarded(this, source_.file(std::move(item)));
    co_return co_await fetching;
}

QCoro::Task<> MediaTilePictures::fetch(ChatMedia item) {
    const QString key = item.key();
    Tile result;
    // The state is raised step by step: failed until there is a path, undecodable until there is
    // an image, then shown.
    result.state = State::failed;
    try {
        auto fetching = guarded(this, source_.file(item));
        QString path = co_await fetching;
        if (!path.isEmpty()) {
            result.path = path;
            result.state = State::undecodable;
            // Counts decodes begun, so one that yields no image counts too; posters are not
            // counted.
            ++decodes_;
            const PictureBound bound{.cacheWidth = decodeWidth};
            auto decoding = guarded(this, decodePictureFile(std::move(path), bound));
            const std::optional<QImage> image = co_await decoding;
            if (image && !image->isNull()) {
                result.image = *image;
                result.state = State::shown;
            }
        }
    } catch (const std::exception&) {
        result.state = State::failed;
    }
    // The entry may have been dropped during the wait; put() then brings it back as the newest.
    put(key, std::move(result));
    emit changed(key);
}

QCoro::Task<> MediaTilePictures::fetchPoster(ChatMedia item) {
    const QString key = item.key();
    std::optional<QImage> image;
    try {
        // The store's cached still first, without waiting; asked for only while there is none.
        std::optional<QByteArray> still = source_.posterNow(item.serverId);
        if (!still) {
            // An empty file key is passed on as none, and a hidden item asks with share off.
            const std::optional<QString> fileKey = item.fileKey.isEmpty() ? std::nullopt : std::optional<QString>(item.fileKey);
            auto fetching = guarded(this, source_.poster(item.serverId, fileKey, !item.hidden));
            still = co_await fetching;
        }
        if (!still) co_return;
        const PictureBound bound{.cacheWidth = decodeWidth};
        auto decoding = guarded(this, decodePicture(std::move(*still), bound));
        image = co_await decoding;
    } catch (const std::exception&) {
        // No poster: the tile stays a dark box with its play symbol.
    }
    if (!image || image->isNull()) co_return;
    // Looked up again after the waits: the entry may be gone, or another poster task may have
    // filled it, in which case the first image stays.
    auto found = tiles_.find(key);
    if (found == tiles_.end() || !found->tile.image.isNull()) co_return;
    found->tile.image = *image;
    emit changed(key);
}

}  // namespace velto
