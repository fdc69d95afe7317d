#pragma once
// A video sink's pictures (the far side's, or the camera's own for the member's self view) on
// their way to the UI loop. Only the newest picture waits, and it is posted only when the one
// posted before was taken: a stalled loop holds one picture, not a queue of them, and shows the
// newest when it runs again. A picture is the sink's buffer itself, already in the format the
// views paint: nothing is copied or converted on its way.
#include "platform/src/gst/gst_picture.h"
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

    // A sample of paintFormat as a picture over its buffer's bytes (see gstSamplePicture).
    static VideoFrame pictureOf(GstSample* sample) { return VideoFrame{gstSamplePicture(sample)}; }

private:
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
