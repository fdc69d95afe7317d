/*
 * Makes cleared pictures and gives their bytes back when the last QImage sharing them goes. An
 * alpha picture first looks for a kept block through reuse; handBack, which Qt calls at the end,
 * clears the block and may return it to the same list. The mutex guards free_ and kept_; a block
 * outside the list belongs to one picture.
 */
#include "create/src/create_clear_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velto {

QImage CreateClearPictures::argb(QSize pixels) {
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    void* bytes = std::calloc(size_t(pixels.height()), size_t(bytesPerLine));
    if (!bytes) return {};
    return QImage(static_cast<uchar*>(bytes), pixels.width(), pixels.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void* cleared) { std::free(cleared); }, bytes);
}

QImage CreateClearPictures::alpha(QSize pixels) {
    static CreateClearPictures pictures;
    const size_t used = size_t(pixels.width()) * size_t(pixels.height());
    Memory* memory = pictures.reuse(used);
    // With 20000 bytes used, a new block gets 32768, two granules.
    if (!memory) {
        // Rounded up, so that memory serves pictures of about the same size.
        const size_t capacity = (used + granule - 1) / granule * granule;
        void* bytes = std::calloc(1, capacity);
        if (!bytes) return {};
        memory = new Memory{&pictures, static_cast<quint8*>(bytes), capacity, 0};
    }
    // handBack clears just this many bytes; the rest of the block is still zero from calloc or an
    // earlier clearing.
    memory->used = used;
    return QImage(memory->bytes, pixels.width(), pixels.height(), pixels.width(), QImage::Format_Alpha8, handBack,
                  memory);
}

CreateClearPictures::~CreateClearPictures() {
    for (Memory* memory : free_) {
        std::free(memory->bytes);
        delete memory;
    }
}

CreateClearPictures::Memory* CreateClearPictures::reuse(size_t used) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto fits = std::find_if(free_.begin(), free_.end(), [used](const Memory* memory) {
        // The upper bound keeps a small picture from holding a large block: for 1000 bytes it is
        // 18384, so a block of 16384 fits and one of 32768 does not.
        return memory->capacity >= used && memory->capacity <= 2 * used + granule;
    });
    if (fits == free_.end()) return nullptr;
    Memory* memory = *fits;
    *fits = free_.back();
    free_.pop_back();
    kept_ -= memory->capacity;
    return memory;
}

void CreateClearPictures::handBack(void* given) {
    auto* memory = static_cast<Memory*>(given);
    // Done before the lock is taken, so other threads do not wait for it, and before the block is
    // listed, so reuse does not hand out old pixels.
    std::memset(memory->bytes, 0, memory->used);
    CreateClearPictures& owner = *memory->owner;
    {
        const std::lock_guard<std::mutex> lock(owner.mutex_);
        if (owner.kept_ + memory->capacity <= mostKept) {
            owner.kept_ += memory->capacity;
            owner.free_.push_back(memory);
            return;
        }
    }
    std::free(memory->bytes);
    delete memory;
}

}  // namespace velto
