#pragma once
// See-through pictures whose memory comes cleared, for the frame painting that draws into fresh
// pictures many times a frame: an ARGB picture straight from the allocator, and alpha pictures
// for drawn words whose memory is used again. Every function may be called from any thread.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <mutex>
#include <vector>

namespace velto {

class CreateClearPictures {
public:
    // A see-through ARGB picture of `pixels`; null when there is no memory for it. Its memory
    // comes cleared from the allocator, which for a picture this large is often fresh pages
    // already cleared, so it is not filled a second time.
    static QImage argb(QSize pixels);
    // A clear alpha picture of `pixels` whose width is a whole number of 32-bit words; null when
    // there is no memory for it. Each frame needs dozens of these for a moment, so their memory is
    // used again: the thread that lets go of a picture clears it, and the painting thread then
    // neither clears memory nor waits for fresh pages.
    static QImage alpha(QSize pixels);

    ~CreateClearPictures();

private:
    static constexpr size_t granule = 16 * 1024;
    static constexpr size_t mostKept = 16 * 1024 * 1024;
    struct Memory {
        CreateClearPictures* owner;
        quint8* bytes;
        size_t capacity;
        size_t used;
    };

    CreateClearPictures() = default;
    // Memory of at least `used` bytes, and not much more.
    Memory* reuse(size_t used);
    static void handBack(void* given);

    std::mutex mutex_;
    std::vector<Memory*> free_;
    size_t kept_ = 0;
};

}  // namespace velto
