/*
 * Loads and decodes the pictures of chat lines, keeping one entry per line id. Asking for an
 * unknown line stores an empty entry and starts a task, which fetches, decodes and then settles
 * the result over that entry, announcing it with `changed`. Decoded pictures are limited in
 * number; failed ones stay until retried.
 */
#include "chat_ui/src/lines/picture_loader.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/lines/bubble_geometry.h"
#include "media/src/picture_decoding.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {
// Decoded pictures kept at once: a few screens of rows.
constexpr size_t keptPictures = 96;
}  // namespace

LinePictureSource& LinePictureSource::store() {
    struct Store final : LinePictureSource {
        QCoro::Task<QString> file(ChatLine line) override { return ChatMediaStore::instance().file(std::move(line)); }
        QCoro::Task<QByteArray> bytes(ChatLine line) override { return ChatMediaStore::instance().bytes(std::move(line)); }
    };
    static Store store;
    return store;
}

PictureLoader::PictureLoader(LinePictureSource& source, QObject* parent) : QObject(parent), source_(source) {}

PictureLoader& PictureLoader::instance() {
    static PictureLoader* loader = new PictureLoader(LinePictureSource::store());
    return *loader;
}

const PictureLoader::Picture& PictureLoader::picture(const ChatLine& line) {
    auto found = pictures_.find(line.id);
    if (found != pictures_.end()) return *found;
    // The entry goes in before the task starts, so asking again while it runs finds it and starts
    // no second fetch.
    auto& entry = *pictures_.insert(line.id, Picture{});
    ++running_;
    startOwnedTask(this, QStringLiteral("chat picture"), [this, line]() -> QCoro::Task<> { return fetch(line); });
    return entry;
}

const PictureLoader::Picture* PictureLoader::find(const QString& lineId) const {
    const auto found = pictures_.find(lineId);
    return found == pictures_.end() ? nullptr : &*found;
}

void PictureLoader::retry(const ChatLine& line) {
    // Both records must go first: `picture` would return the old entry, and an old place in
    // `decoded_` would get the new picture forgotten early.
    pictures_.remove(line.id);
    decoded_.remove(line.id);
    picture(line);
    emit changed(line.id);
}

QCoro::Task<> PictureLoader::fetch(ChatLine line) {
    Picture result;
    // This stands when there is nothing to fetch or the fetch comes back empty.
    result.state = State::failed;
    const PictureBound bound{.cacheWidth = decodeWidth};
    try {
        std::optional<QImage> image;
        if (line.hidden) {
            auto fetching = guarded(this, source_.bytes(line));
            QByteArray bytes = co_await fetching;
            if (!bytes.isEmpty()) {
                // Kept before the decoder takes the bytes by move. A hidden line's result carries
                // bytes and no path.
                result.bytes = bytes;
                auto decoding = guarded(this, decodePicture(std::move(bytes), bound));
                image = co_await decoding;
                result.state = State::undecodable;
            }
        } else if (line.serverId != 0 || (line.attachment && !line.attachment->path.isEmpty())) {
            auto fetching = guarded(this, source_.file(line));
            QString path = co_await fetching;
            if (!path.isEmpty()) {
                result.path = path;
                auto decoding = guarded(this, decodePictureFile(std::move(path), bound));
                image = co_await decoding;
                // Set only once decoding has returned, so a decoder that throws ends as failed,
                // and one that gives no image as undecodable.
                result.state = State::undecodable;
            }
        }
        if (image && !image->isNull()) {
            PictureShapes::instance().learn(line.id, image->size());
            result.image = *image;
            result.state = State::shown;
        }
    } catch (const std::exception&) {
        result.state = State::failed;
    }
    settle(line.id, std::move(result));
}

void PictureLoader::settle(const QString& lineId, Picture picture) {
    --running_;
    if (picture.state == State::shown) {
        // Only shown pictures queue here, in the order they settled, not by last use. The 97th
        // pushes out the first.
        decoded_.push_back(lineId);
        forgetOldest();
    }
    pictures_.insert(lineId, std::move(picture));
    emit changed(lineId);
}

void PictureLoader::forgetOldest() {
    while (decoded_.size() > keptPictures) {
        // A forgotten picture is fetched again (from the store's file) when its row comes back.
        pictures_.remove(decoded_.front());
        decoded_.pop_front();
    }
}

}  // namespace velto
