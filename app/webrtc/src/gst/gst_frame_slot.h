#pragma once
// A video sink's pictures (the far side's, or the camera's own for the member's self view) on
// their way to the UI loop. Only the newest picture waits, and it is posted only when the one
// posted before was taken: a stalled loop holds one picture, not a queue of them, and shows the
// newest when it runs again. A picture is the sink's buffer itself, already in the format the
// views paint: nothing is copied or converted on its way.
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/media_stream.h"

#include <QtEndian>
#include <gst/gst.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace velto {

// Made with std::make_shared: a posted take holds on to its slot.
class GstFrameSlot : public std::enable_shared_from_this<GstFrameSlot> {
public:
    // The raw video format whose bytes are QImage::Format_RGB32's (0xffRRGGBB words in the
    // machine's byte order), which the video sinks ask of their converters.
    static constexpr const char* paintFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRx" : "xRGB";

    using Deliver = std::function<void(const VideoFrame&)>;
    GstFrameSlot(GstMailboxRef mailbox, Deliver deliver) : mailbox_(std::move(mailbox)), deliver_(std::move(deliver)) {}

    // From the streaming thread: the picture replaces one still waiting.
    void put(VideoFrame frame) {
        {
            std::lock_guard lock(mutex_);
            newest_ = std::move(frame);
            if (std::exchange(posted_, true)) return;
        }
        mailbox_->post([self = shared_from_this()] { self->take(); });
    }

    // A sample of paintFormat as a picture over its buffer's bytes, which keeps the buffer mapped
    // until the picture's last copy goes. The picture is read-only: drawing on it draws on a copy.
    // A sample without a size, or whose bytes do not hold the rows of its size, gives none.
    static VideoFrame pictureOf(GstSample* sample) {
        const GstCaps* caps = gst_sample_get_caps(sample);
        const GstStructure* shape = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        int width = 0;
        int height = 0;
        if (shape) {
            gst_structure_get_int(shape, "width", &width);
            gst_structure_get_int(shape, "height", &height);
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!buffer || width <= 0 || height <= 0) return {};
        auto* mapped = new Mapped{gst_buffer_ref(buffer), {}};
        if (!gst_buffer_map(buffer, &mapped->map, GST_MAP_READ)) {
            gst_buffer_unref(mapped->buffer);
            delete mapped;
            return {};
        }
        const qsizetype stride = qsizetype(mapped->map.size / gsize(height));
        if (stride < qsizetype(width) * 4) {
            release(mapped);
            return {};
        }
        return VideoFrame{QImage(static_cast<const uchar*>(mapped->map.data), width, height, stride, QImage::Format_RGB32, release, mapped)};
    }

private:
    struct Mapped {
        GstBuffer* buffer;
        GstMapInfo map;
    };
    static void release(void* data) {
        auto* mapped = static_cast<Mapped*>(data);
        gst_buffer_unmap(mapped->buffer, &mapped->map);
        gst_buffer_unref(mapped->buffer);
        delete mapped;
    }

    // On the UI loop.
    void take() {
        std::optional<VideoFrame> frame;
        {
            std::lock_guard lock(mutex_);
            posted_ = false;
            frame = std::exchange(newest_, std::nullopt);
        }
        if (frame) deliver_(*frame);
    }

    GstMailboxRef mailbox_;
    Deliver deliver_;
    std::mutex mutex_;
    std::optional<VideoFrame> newest_;
    bool posted_ = false;
};

}  // namespace velto
